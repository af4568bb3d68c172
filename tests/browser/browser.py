"""Headless chromium driven through chromium-driver, and the inbox's web server, for the
browser tests and the demo. Run with /usr/bin/python3 (Debian's selenium)."""
import os
import shutil
import socket
import subprocess
import tempfile
import time
import urllib.request

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

CHROMIUM_FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                  "--disable-background-networking", "--disable-component-update", "--disable-sync",
                  "--disable-dev-shm-usage"]


def free_port(host="127.0.0.1"):
    with socket.socket() as s:
        s.bind((host, 0))
        return s.getsockname()[1]


def wait_for_http(url, process=None, seconds=20):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if process is not None and process.poll() is not None:
            raise RuntimeError(f"the server ended with exit code {process.returncode}")
        try:
            with urllib.request.urlopen(url, timeout=2):
                return
        except OSError:
            time.sleep(0.1)
    raise RuntimeError(f"no answer from {url} within {seconds} s")


class Server:
    """A server program (inbox serve, or the fixture) on a free loopback port."""

    def __init__(self, command, host="127.0.0.1"):
        self.port = free_port(host)
        self.base = f"http://{host}:{self.port}"
        self.process = subprocess.Popen(command + ["--listen", f"{host}:{self.port}"])
        try:
            wait_for_http(self.base + "/style.css", self.process)
        except Exception:
            self.stop()
            raise

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        return self.process.returncode


def start_chromium(headless=True, width=1280, height=1000):
    """A chromium with a new empty profile; the caller quits it (the profile goes with it)."""
    profile = tempfile.mkdtemp(prefix="inbox-chromium-")
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for flag in CHROMIUM_FLAGS:
        if flag != "--headless" or headless:
            options.add_argument(flag)
    options.add_argument(f"--user-data-dir={profile}")
    options.add_argument(f"--window-size={width},{height}")
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    quit = driver.quit

    def quit_and_clean():
        try:
            quit()
        finally:
            shutil.rmtree(profile, ignore_errors=True)

    driver.quit = quit_and_clean
    return driver


def full_page_screenshot(driver, path, width=1280, scale_percent=None):
    """The whole page as one png (the window made as tall as the page), optionally shrunk."""
    bottom = driver.execute_script("return Math.ceil(document.querySelector('main').getBoundingClientRect().bottom"
                                   " + window.scrollY)")
    # The window's frame is not part of the viewport: measure it, then fit the page exactly.
    frame = driver.get_window_size()["height"] - driver.execute_script("return window.innerHeight")
    driver.set_window_size(width, min(max(bottom, 300), 6000) + frame)
    driver.save_screenshot(path)
    if scale_percent:
        shrink(path, scale_percent)


def shrink(path, percent):
    """The png made smaller in place (ImageMagick), with fewer colours: small enough for docs/."""
    if shutil.which("convert"):
        subprocess.run(["convert", path, "-resize", f"{percent}%", "-strip", "-colors", "128", path], check=True)


def find_binary(build_dir, name):
    """A native inbox binary of the inbox's build."""
    for sub in ("inbox/web", "inbox"):
        path = os.path.join(build_dir, sub, name)
        if os.access(path, os.X_OK):
            return path
    raise FileNotFoundError(f"{name} not built below {build_dir}")
