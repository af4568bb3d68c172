"""The inbox's pages in a real browser: the list, a search for a customer, one report with
its answers, a "No" marker and a comment with line breaks, and a report whose texts hold
markup and script, which must show as text. With INBOX_SCREENSHOT_DIR set, it also saves
screenshots of the list and of a report there.

usage: inbox_browser_test.py BUILD_DIR"""
import os
import sys
import json
import tempfile
import unittest
import urllib.error
import urllib.request

from selenium.common.exceptions import NoAlertPresentException
from selenium.webdriver.common.by import By
from selenium.webdriver.support import expected_conditions
from selenium.webdriver.support.ui import WebDriverWait

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402

BUILD_DIR = None
EVIL_CUSTOMER = "<b>Bold</b> & <script>document.title='owned'</script>"


class InboxInBrowser(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.store = tempfile.TemporaryDirectory(prefix="inbox-browser-")
        fixture = browser.find_binary(BUILD_DIR, "inbox_web_fixture")
        cls.server = browser.Server([fixture, "--store", cls.store.name])
        cls.driver = browser.start_chromium()

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.server.stop()
        cls.store.cleanup()

    def open(self, path):
        self.driver.get(self.server.base + path)

    def wait_for_url(self, fragment):
        # A click's navigation is not awaited by the driver: wait until the new page is there.
        WebDriverWait(self.driver, 10).until(expected_conditions.url_contains(fragment))
        WebDriverWait(self.driver, 10).until(
            lambda d: d.execute_script("return document.readyState") == "complete")

    def rows(self):
        return self.driver.find_elements(By.CSS_SELECTOR, "#reports tbody tr")

    def assert_no_alert(self):
        with self.assertRaises(NoAlertPresentException):
            self.driver.switch_to.alert.text

    def test_search_open_report_and_read_answers(self):
        self.open("/reports")
        self.assertEqual(len(self.rows()), 5)
        self.assertEqual(self.driver.find_element(By.ID, "count").text, "5 matches")

        box = self.driver.find_element(By.ID, "customer")
        box.send_keys("Druckerei")
        self.driver.find_element(By.ID, "search").click()
        self.wait_for_url("customer=Druckerei")
        rows = self.rows()
        self.assertEqual([r.find_element(By.CSS_SELECTOR, "td.customer").text for r in rows], ["Druckerei Nord"])
        self.assertEqual(self.driver.find_element(By.ID, "customer").get_attribute("value"), "Druckerei")

        rows[0].find_element(By.LINK_TEXT, "Report 1").click()
        self.wait_for_url("/reports/1")
        self.assertEqual(self.driver.find_element(By.ID, "title-customer").text, "Druckerei Nord")
        questions = {r.find_element(By.CSS_SELECTOR, "td.question-text").text: r
                     for r in self.driver.find_elements(By.CSS_SELECTOR, "tr.question")}
        answer = {text: row.find_element(By.CSS_SELECTOR, "td.answer").text for text, row in questions.items()}
        self.assertEqual(answer["Is the device unpacked?"], "Yes")
        self.assertEqual(answer["Is the site ready?"], "\u2717 No")
        self.assertEqual(answer["Is the head aligned?"], "not answered")
        self.assertEqual(answer["Other remarks"], "")
        no_row = questions["Is the site ready?"]
        marker = no_row.find_element(By.CSS_SELECTOR, ".marker-no")
        self.assertTrue(marker.is_displayed())
        self.assertIn("answer-no", no_row.get_attribute("class"))
        comment = no_row.find_element(By.CSS_SELECTOR, "td.comment")
        self.assertEqual(comment.text, "cable missing\nordered a new one")
        self.assertEqual(len(comment.find_elements(By.TAG_NAME, "br")), 1)
        # Only one "No" on the page is marked.
        self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, "td.answer .marker-no")), 1)

        # The collected file downloads from the store.
        link = self.driver.find_element(By.CSS_SELECTOR, "#files a").get_attribute("href")
        with urllib.request.urlopen(link) as reply:
            self.assertEqual(reply.read(), b"[GroupCustomer]\r\n")
            self.assertIn("attachment", reply.headers["Content-Disposition"])

        shots = os.environ.get("INBOX_SCREENSHOT_DIR")
        if shots:
            os.makedirs(shots, exist_ok=True)
            browser.full_page_screenshot(self.driver, os.path.join(shots, "inbox-report.png"), scale_percent=70)
            self.open("/reports")
            browser.full_page_screenshot(self.driver, os.path.join(shots, "inbox-list.png"), scale_percent=70)

    def test_markup_and_script_from_an_archive_show_as_text(self):
        self.open("/reports/5")
        self.assert_no_alert()
        self.assertTrue(self.driver.title.startswith("Report 5: " + EVIL_CUSTOMER), self.driver.title)
        title = self.driver.find_element(By.ID, "title-customer")
        self.assertEqual(title.text, EVIL_CUSTOMER)
        self.assertEqual(title.find_elements(By.XPATH, "./*"), [])  # no <b>, no <script> inside
        for tag in ("script", "img", "iframe", "svg", "i", "b"):
            self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, "main " + tag), [], tag)
        no_row = self.driver.find_element(By.CSS_SELECTOR, "tr.answer-no")
        self.assertEqual(no_row.find_element(By.CSS_SELECTOR, "td.comment").text,
                         "<script>document.title='owned'</script>\n<i>not italic</i>")
        self.assertEqual(self.driver.find_element(By.ID, "problem").text, '<iframe src="/reports"></iframe>')
        self.assertIn("<svg onload=alert(1)>.ini", self.driver.find_element(By.ID, "files").text)
        self.assertIn("<img src=x onerror=", self.driver.find_element(By.ID, "archive-link").text)

        # The same in the list.
        self.open("/reports")
        self.assert_no_alert()
        cells = [c.text for c in self.driver.find_elements(By.CSS_SELECTOR, "td.customer")]
        self.assertIn(EVIL_CUSTOMER, cells)
        self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, "main script, main b"), [])

    def test_quarantine_and_json(self):
        self.open("/quarantine")
        reason = self.driver.find_element(By.CSS_SELECTOR, "#quarantine td.reason").text
        self.assertEqual(reason, "the archive is truncated")
        with urllib.request.urlopen(self.server.base + "/api/reports?customer=Druckerei") as reply:
            self.assertTrue(reply.headers["Content-Type"].startswith("application/json"))
            listing = json.load(reply)
        self.assertEqual(listing["total"], 1)
        self.assertEqual(listing["reports"][0]["customerName"], "Druckerei Nord")
        with urllib.request.urlopen(self.server.base + "/api/reports/5") as reply:
            report = json.load(reply)
        self.assertEqual(report["customerName"], EVIL_CUSTOMER)
        self.assertEqual([q["answer"] for q in report["questions"]], ["yes", "no", "none", "not answered"])

    def test_read_only_and_no_scripts_allowed(self):
        with urllib.request.urlopen(self.server.base + "/reports/5") as reply:
            csp = reply.headers["Content-Security-Policy"]
        self.assertIn("default-src 'none'", csp)
        self.assertNotIn("script-src", csp)
        self.assertEqual(reply.headers["X-Content-Type-Options"], "nosniff")
        for method in ("POST", "PUT", "DELETE"):
            request = urllib.request.Request(self.server.base + "/reports/1", data=b"x", method=method)
            with self.assertRaises(urllib.error.HTTPError) as refused:
                urllib.request.urlopen(request)
            self.assertEqual(refused.exception.code, 405, method)
        with self.assertRaises(urllib.error.HTTPError) as missing:
            urllib.request.urlopen(self.server.base + "/reports/1/files/9")
        self.assertEqual(missing.exception.code, 404)

    def test_print_style_hides_controls(self):
        self.open("/reports/1")
        self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": "print"})
        try:
            self.assertFalse(self.driver.find_element(By.CSS_SELECTOR, "header.site").is_displayed())
            self.assertTrue(self.driver.find_element(By.CSS_SELECTOR, ".marker-no").is_displayed())
        finally:
            self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": ""})


if __name__ == "__main__":
    BUILD_DIR = sys.argv.pop(1)
    unittest.main(verbosity=2)
