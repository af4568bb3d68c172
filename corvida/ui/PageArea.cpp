/*
 * Fits an oversized main window into the work area of its screen and, when it had to shrink,
 * scrolls the shown page inside a band between the tab strip and the bottom command buttons. Fit
 * measures the window, moves the bottom controls up, creates a vertical scroll bar and installs a
 * focus hook. Attach then sizes the scroll range for each newly shown page. Every scroll goes
 * through ScrollTo, which moves the page and clips it to the band. The focus hook has no context
 * pointer, so it reaches the one instance through a file-level pointer that Fit sets and the
 * destructor clears.
 */
#include "PageArea.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The one page area of the program's one main window, for the focus hook.
CPageArea* g_pageArea = nullptr;

const int kGap = 4;  // pixels between the page area and the command buttons

RECT WorkArea(HWND window)
{
    RECT area = {0, 0, 0, 0};
    // For tests only: the work area of a field laptop on any screen ("1366x728").
    if (const char* test = std::getenv("CORVIDA_TEST_WORK_AREA")) {
        int width = 0;
        int height = 0;
        // Both numbers must parse and be positive, otherwise the real monitor is used.
        if (std::sscanf(test, "%dx%d", &width, &height) == 2 && width > 0 && height > 0)
            return RECT{0, 0, width, height};
    }
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    if (GetMonitorInfoA(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info))
        return info.rcWork;
    // Fallback when the monitor query fails: the work area that SystemParametersInfo reports.
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

RECT ClientRectOf(HWND control, HWND window)
{
    RECT rect;
    GetWindowRect(control, &rect);
    // The rectangle is two POINTs, so both corners are converted from screen to client coordinates
    // of `window`.
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

}  // namespace

int OffsetToShow(int top, int bottom, int offset, int height, int maxOffset)
{
    // The view moves only as far as needed. For example, top 500, bottom 540, offset 100 and
    // height 300 give 540 - 300 = 240. When the range is taller than the view, its top wins: top
    // 100, bottom 500, height 300 gives 100, not 200.
    if (top < offset)
        offset = top;
    else if (bottom > offset + height)
        offset = bottom - height < top ? bottom - height : top;
    if (offset > maxOffset)
        offset = maxOffset;
    return offset < 0 ? 0 : offset;
}

CPageArea::~CPageArea()
{
    if (m_hook)
        UnhookWinEvent(m_hook);
    // Cleared only when it still points here, so the hook never calls a destroyed instance.
    if (g_pageArea == this)
        g_pageArea = nullptr;
}

void CPageArea::Fit(HWND window, const std::vector<int>& bottomIds, int pagesId)
{
    m_window = window;
    const int pagesTop = ClientRectOf(GetDlgItem(window, pagesId), window).top;
    const RECT work = WorkArea(window);
    RECT frame;
    GetWindowRect(window, &frame);
    const int height = frame.bottom - frame.top;
    const int workHeight = work.bottom - work.top;
    int width = frame.right - frame.left;
    // For example, a 900-pixel window on a 728-pixel work area gives an excess of 172: the bottom
    // controls move up 172, and the window becomes 728 tall.
    const int excess = height - workHeight;
    if (excess > 0) {
        // Shorter by the excess, wider by a scroll bar at the right of the page area.
        RECT client;
        GetClientRect(window, &client);
        const int barWidth = GetSystemMetrics(SM_CXVSCROLL);
        width += barWidth;
        for (int id : bottomIds) {
            HWND control = GetDlgItem(window, id);
            RECT rect = ClientRectOf(control, window);
            SetWindowPos(control, nullptr, rect.left, rect.top - excess, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            const RECT moved = ClientRectOf(control, window);
            // The style, not IsWindowVisible: the window itself is not shown yet.
            const bool shown = (GetWindowLongA(control, GWL_STYLE) & WS_VISIBLE) != 0;
            // The band ends kGap above the highest visible bottom control after the move; zero
            // means no such control has been found yet.
            if (shown && (m_bottom == 0 || moved.top - kGap < m_bottom))
                m_bottom = moved.top - kGap;
        }
        m_top = pagesTop;
        if (m_bottom == 0)
            m_bottom = client.bottom - excess;
        // The window is widened by barWidth, so the bar fits in the new strip just right of the
        // old client area and beside the band.
        m_bar = CreateWindowExA(0, "SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_VERT, client.right, m_top, barWidth,
                                m_bottom - m_top, window, nullptr, nullptr, nullptr);
        g_pageArea = this;
        // Only focus changes on this thread are reported, and they arrive through FocusChanged,
        // which goes through g_pageArea.
        m_hook = SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS, nullptr, FocusChanged, GetCurrentProcessId(),
                                 GetCurrentThreadId(), WINEVENT_OUTOFCONTEXT);
    }
    // Inside the work area, as much of it as the window needs.
    const int h = excess > 0 ? workHeight : height;
    int left = frame.left;
    int top = frame.top;
    if (left + width > work.right)
        left = work.right - width;
    if (left < work.left)
        left = work.left;
    if (top + h > work.bottom)
        top = work.bottom - h;
    if (top < work.top)
        top = work.top;
    SetWindowPos(window, nullptr, left, top, width, h, SWP_NOZORDER | SWP_NOACTIVATE);
    // A page attached before Fit created the bar gets its scroll range now.
    if (m_page)
        Attach(m_page);
}

void CPageArea::Attach(HWND page)
{
    m_page = page;
    if (!m_bar || !page)
        return;
    RECT client;
    GetClientRect(page, &client);
    // For example, a page 900 tall in a 500-pixel band can scroll at most 400 pixels.
    m_maxOffset = client.bottom - (m_bottom - m_top);
    if (m_maxOffset < 0)
        m_maxOffset = 0;
    SCROLLINFO info = {};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE | SIF_PAGE;
    info.nMin = 0;
    // With nPage equal to the band height, the thumb can reach position nMax - nPage + 1, which is
    // the same as m_maxOffset when the page is taller than the band.
    info.nMax = client.bottom - 1;
    info.nPage = static_cast<UINT>(m_bottom - m_top);
    SetScrollInfo(m_bar, SB_CTL, &info, TRUE);
    // Forces the following ScrollTo(0) to run even when the offset was already 0.
    m_offset = -1;
    ScrollTo(0);
}

void CPageArea::ScrollTo(int offset)
{
    if (offset > m_maxOffset)
        offset = m_maxOffset;
    if (offset < 0)
        offset = 0;
    if (!m_page || offset == m_offset)
        return;
    m_offset = offset;
    RECT rect = ClientRectOf(m_page, m_window);
    RECT client;
    GetClientRect(m_page, &client);
    SetWindowPos(m_page, nullptr, rect.left, m_top - offset, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Only the part in the area shows (and takes clicks): not over the tab strip or the buttons.
    SetWindowRgn(m_page, CreateRectRgn(0, offset, client.right, offset + (m_bottom - m_top)), TRUE);
    SetScrollPos(m_bar, SB_CTL, offset, TRUE);
}

bool CPageArea::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_bar || !m_page)
        return false;
    const int line = 20;
    // One line less than the band, so 20 pixels stay in view across a page scroll.
    const int page = m_bottom - m_top - line;
    if (message == WM_MOUSEWHEEL) {
        // One notch (a delta of 120) moves three lines, 60 pixels. A positive delta, from turning
        // the wheel away from the user, scrolls toward the top.
        ScrollTo(m_offset - GET_WHEEL_DELTA_WPARAM(wParam) * 3 * line / WHEEL_DELTA);
        return true;
    }
    if (message != WM_VSCROLL || reinterpret_cast<HWND>(lParam) != m_bar)
        return false;
    switch (LOWORD(wParam)) {
    case SB_LINEUP: ScrollTo(m_offset - line); break;
    case SB_LINEDOWN: ScrollTo(m_offset + line); break;
    case SB_PAGEUP: ScrollTo(m_offset - page); break;
    case SB_PAGEDOWN: ScrollTo(m_offset + page); break;
    case SB_TOP: ScrollTo(0); break;
    case SB_BOTTOM: ScrollTo(m_maxOffset); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: ScrollTo(HIWORD(wParam)); break;
    default: break;
    }
    // Any WM_VSCROLL from the bar counts as handled, including codes that cause no scroll.
    return true;
}

void CPageArea::ShowFocused(HWND control)
{
    if (!m_bar || !m_page || !IsChild(m_page, control))
        return;
    RECT rect;
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, m_page, reinterpret_cast<POINT*>(&rect), 2);
    // The control is padded by kGap above and below, so it does not sit flush against the tab
    // strip or the buttons.
    ScrollTo(OffsetToShow(rect.top - kGap, rect.bottom + kGap, m_offset, m_bottom - m_top, m_maxOffset));
}

void CALLBACK CPageArea::FocusChanged(HWINEVENTHOOK, DWORD, HWND hwnd, LONG, LONG, DWORD, DWORD)
{
    if (g_pageArea && hwnd)
        g_pageArea->ShowFocused(hwnd);
}
