"""screenshot.py URL PNG: the page at URL in headless chromium, saved whole as PNG (the demo)."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402

url, png = sys.argv[1], sys.argv[2]
driver = browser.start_chromium()
try:
    driver.get(url)
    browser.full_page_screenshot(driver, png)
finally:
    driver.quit()
print(f"screenshot of {url}: {png}")
