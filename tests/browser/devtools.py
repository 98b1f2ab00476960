"""Headless Chromium driven over its DevTools pipe (standard library only).

The browser is started with --remote-debugging-pipe: it reads commands on
file descriptor 3 and writes answers and events on 4, each a JSON text ended
by a NUL byte. Pages are attached in flat mode, so that every page's
commands and events travel over the one pipe, told apart by their session id.
"""
import base64
import json
import os
import queue
import shutil
import subprocess
import tempfile
import threading

# What keeps a headless Chromium quiet on a closed network and away from the
# user's own profile; --no-sandbox only where it runs as root, where the
# sandbox cannot start.
FLAGS = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
         '--disable-background-networking', '--disable-component-update', '--disable-sync',
         '--hide-scrollbars', '--mute-audio', '--remote-debugging-pipe']

COMMAND_TIMEOUT = 240  # seconds for one answer: a page that never answers fails its file


class DevToolsError(RuntimeError):
    pass


def find_chromium():
    """The browser named by $CHROMIUM, or the first chromium on PATH; None where there is none."""
    named = os.environ.get('CHROMIUM')
    if named:
        return shutil.which(named) or (named if os.access(named, os.X_OK) else None)
    for name in ('chromium', 'chromium-browser', 'google-chrome'):
        found = shutil.which(name)
        if found:
            return found
    return None


class Browser:
    """One Chromium process; close() (or the with block's end) stops it."""

    def __init__(self, executable):
        self.profile = tempfile.mkdtemp(prefix='cgm-chromium-')
        to_browser_r, self._to_browser = os.pipe()
        self._from_browser, from_browser_w = os.pipe()
        flags = FLAGS + ['--user-data-dir=' + self.profile]
        if hasattr(os, 'geteuid') and os.geteuid() == 0:
            flags.append('--no-sandbox')

        def pipes_on_3_and_4():  # copied out of the way first: either may be 3 or 4 itself
            reading, writing = os.dup(to_browser_r), os.dup(from_browser_w)
            os.dup2(reading, 3)
            os.dup2(writing, 4)

        self.process = subprocess.Popen([executable] + flags + ['about:blank'],
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, preexec_fn=pipes_on_3_and_4,
                                        pass_fds=(3, 4))
        os.close(to_browser_r)
        os.close(from_browser_w)
        self._next_id = 0
        self._lock = threading.Lock()
        self._waiting = {}  # command id -> queue of its answer
        self._events = {}   # session id -> queue of its events
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def __enter__(self):
        return self

    def __exit__(self, *unused):
        self.close()

    def close(self):
        try:
            self.send('Browser.close', timeout=5)
        except (DevToolsError, OSError):
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        for fd in (self._to_browser, self._from_browser):
            try:
                os.close(fd)
            except OSError:
                pass
        shutil.rmtree(self.profile, ignore_errors=True)

    def _read(self):
        pending = b''
        while True:
            try:
                chunk = os.read(self._from_browser, 1 << 20)
            except OSError:
                chunk = b''
            if not chunk:
                break
            pending += chunk
            *messages, pending = pending.split(b'\0')
            for text in messages:
                self._dispatch(json.loads(text))
        with self._lock:  # the browser is gone: wake everyone who waits
            for answer in self._waiting.values():
                answer.put({'error': {'message': 'the browser ended'}})
            self._waiting.clear()

    def _dispatch(self, message):
        with self._lock:
            if 'id' in message:
                answer = self._waiting.pop(message['id'], None)
                if answer is not None:
                    answer.put(message)
            elif 'sessionId' in message and message['sessionId'] in self._events:
                self._events[message['sessionId']].put(message)

    def send(self, method, params=None, session=None, timeout=COMMAND_TIMEOUT):
        answer = queue.Queue()
        with self._lock:
            self._next_id += 1
            message = {'id': self._next_id, 'method': method, 'params': params or {}}
            if session is not None:
                message['sessionId'] = session
            self._waiting[self._next_id] = answer
            os.write(self._to_browser, json.dumps(message).encode() + b'\0')
        try:
            reply = answer.get(timeout=timeout)
        except queue.Empty:
            raise DevToolsError(method + ': no answer in %d s' % timeout) from None
        if 'error' in reply:
            raise DevToolsError(method + ': ' + reply['error'].get('message', str(reply['error'])))
        return reply.get('result', {})

    def new_page(self):
        """A page in a browsing context of its own, so that it gets a renderer process of
        its own: pages of one context showing files share one, and wait for each other."""
        context = self.send('Target.createBrowserContext')['browserContextId']
        target = self.send('Target.createTarget', {'url': 'about:blank', 'browserContextId': context})['targetId']
        session = self.send('Target.attachToTarget', {'targetId': target, 'flatten': True})['sessionId']
        with self._lock:
            self._events[session] = queue.Queue()
        page = Page(self, session)
        page.call('Page.enable')
        return page


class Page:
    """One tab: navigate, look, screenshot."""

    def __init__(self, browser, session):
        self.browser = browser
        self.session = session

    def call(self, method, params=None):
        return self.browser.send(method, params, self.session)

    def _events(self):
        return self.browser._events[self.session]

    def open(self, url, width, height):
        """Shows `url` in a viewport of width x height CSS pixels at one device pixel each."""
        self.call('Emulation.setDeviceMetricsOverride',
                  {'width': width, 'height': height, 'deviceScaleFactor': 1, 'mobile': False})
        events = self._events()
        while not events.empty():
            events.get_nowait()
        reply = self.call('Page.navigate', {'url': url})
        if reply.get('errorText'):
            raise DevToolsError('cannot open ' + url + ': ' + reply['errorText'])
        while True:
            try:
                event = events.get(timeout=COMMAND_TIMEOUT)
            except queue.Empty:
                raise DevToolsError(url + ': not loaded in %d s' % COMMAND_TIMEOUT) from None
            if event.get('method') == 'Page.loadEventFired':
                return

    def evaluate(self, expression):
        reply = self.call('Runtime.evaluate', {'expression': expression, 'returnByValue': True})
        if 'exceptionDetails' in reply:
            raise DevToolsError('script failed: ' + json.dumps(reply['exceptionDetails'])[:300])
        return reply['result'].get('value')

    def screenshot(self, path, width, height):
        reply = self.call('Page.captureScreenshot',
                          {'format': 'png',
                           'clip': {'x': 0, 'y': 0, 'width': width, 'height': height, 'scale': 1}})
        with open(path, 'wb') as out:
            out.write(base64.b64decode(reply['data']))

    def click(self, x, y):
        for kind in ('mousePressed', 'mouseReleased'):
            self.call('Input.dispatchMouseEvent',
                      {'type': kind, 'x': x, 'y': y, 'button': 'left', 'clickCount': 1})
