#pragma once
// The help window and the About box.
#include "Dialog.h"
#include "Widgets.h"

class CHelpDlg : public CDialog {
public:
    CHelpDlg();
    ~CHelpDlg() override;

protected:
    BOOL OnInitDialog() override;

private:
    CColorStatic m_text;
    FontHandle m_font;
};

class CAboutDlg : public CDialog {
public:
    CAboutDlg();
};
