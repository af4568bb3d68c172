/*
 * Sets up the help window: its text control gets an Arial font, black text and the text from
 * BuildHelpText. The About box is a plain dialog made from its template.
 */
#include "HelpDlg.h"

#include "PageLogic.h"
#include "resource.h"

CHelpDlg::CHelpDlg() : CDialog(IDD_HELP_DIALOG) {}

CHelpDlg::~CHelpDlg() = default;

BOOL CHelpDlg::OnInitDialog()
{
    AttachColorStatic(IDC_HELP_TEXT, m_text);
    m_font.reset(CreateFontA(0, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                         CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "Arial"));
    SendMessageA(Item(IDC_HELP_TEXT), WM_SETFONT, reinterpret_cast<WPARAM>(m_font.get()), TRUE);
    m_text.SetLabelTextColor(RGB(0, 0, 0));
    SetItemText(IDC_HELP_TEXT, BuildHelpText());
    return TRUE;
}

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX) {}
