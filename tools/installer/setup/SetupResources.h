#pragma once
// Files the set-up's custom actions carry inside their DLL.
#define IDR_SAMPLE_CONFIG 101
#define IDR_SAMPLE_PACKAGE 102
#define IDR_TASK_DEFINITION 103
