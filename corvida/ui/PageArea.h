#pragma once
// The page area of the main window on a small screen. Where the window would not fit the
// work area of its screen (a field laptop at 150 %), the window is made as tall as the work
// area, the command buttons move up with its bottom, and the shown page scrolls in the
// space between the tab strip and the buttons: with a scroll bar, the mouse wheel, and by
// itself to the control that gets the keyboard focus. Controls, ids, texts and the tab
// order stay as they are; on a screen that is large enough nothing changes.
#include <windows.h>

#include <vector>

// The scroll offset that brings [top, bottom) (page coordinates) into a view of `height`
// shown from `offset`, within [0, maxOffset]; the offset itself when it is in view already.
int OffsetToShow(int top, int bottom, int offset, int height, int maxOffset);

class CPageArea {
public:
    CPageArea() = default;
    ~CPageArea();
    CPageArea(const CPageArea&) = delete;
    CPageArea& operator=(const CPageArea&) = delete;

    // Fits `window` (already laid out, its first page shown) into the work area: the
    // controls `bottomIds` go up with the window's bottom; pages start at the top of the
    // control `pagesId`. When the window fits it is only kept inside the work area.
    void Fit(HWND window, const std::vector<int>& bottomIds, int pagesId);
    // A page is about to be shown: it starts scrolled to its top.
    void Attach(HWND page);
    // WM_VSCROLL and WM_MOUSEWHEEL of the window; true when handled.
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

private:
    void ScrollTo(int offset);
    void ShowFocused(HWND control);
    static void CALLBACK FocusChanged(HWINEVENTHOOK hook, DWORD event, HWND hwnd, LONG object, LONG child,
                                      DWORD thread, DWORD time);

    HWND m_window = nullptr;
    HWND m_bar = nullptr;
    HWND m_page = nullptr;
    HWINEVENTHOOK m_hook = nullptr;
    int m_top = 0;     // the visible page area, client coordinates of the window
    int m_bottom = 0;
    int m_offset = 0;  // pixels of the page scrolled out above the area
    int m_maxOffset = 0;
};
