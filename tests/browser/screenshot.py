"""screenshot.py URL PNG [--height PX] [--scale PERCENT]: the page at URL in headless
chromium, saved as PNG: the whole page, or its top PX pixels; optionally shrunk."""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402

parser = argparse.ArgumentParser()
parser.add_argument("url")
parser.add_argument("png")
parser.add_argument("--height", type=int)
parser.add_argument("--scale", type=int)
args = parser.parse_args()
driver = browser.start_chromium(height=args.height or 1000)
try:
    driver.get(args.url)
    if args.height:
        driver.save_screenshot(args.png)
        if args.scale:
            browser.shrink(args.png, args.scale)
    else:
        browser.full_page_screenshot(driver, args.png, scale_percent=args.scale)
finally:
    driver.quit()
print(f"screenshot of {args.url}: {args.png}")
