"""The web page in the browser: frames, settings, full screen, size and
language, with pixels read back from the canvas. What runs the same in every
engine runs in Chromium, Firefox and WebKitGTK (`any_browser`); what needs
Chromium's own protocol runs there (`browser`)."""
import os
import shutil
import subprocess
import time

import pytest
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

import bidi
import webbed
from webbed import wait_for

# The module's picture as it is now, read from the module's memory.
PICTURE = """
const pixels = Module._cosmara_pixels(), [w, h] = window.cosmara.size;
const picture = pixels ? new Uint8Array(HEAPU8.buffer, pixels, w * h * 4) : null;
"""

# Lit pixels of the canvas as read back: how many, whether every one is pure
# white, their centroid and bounding box, whether the canvas holds exactly
# the module's picture, and whether every pixel of that is opaque.
CANVAS_STATS = PICTURE + """
const canvas = document.getElementById('sky');
const data = canvas.getContext('2d').getImageData(0, 0, w, h).data;
const mine = picture;
let lit = 0, white = true, sx = 0, sy = 0, single = 0, opaque = !!mine;
let left = w, top = h, right = -1, bottom = -1, same = !!mine && canvas.width === w && canvas.height === h;
const dark = (x, y) => x < 0 || y < 0 || x >= w || y >= h ||
  (data[(y * w + x) * 4] | data[(y * w + x) * 4 + 1] | data[(y * w + x) * 4 + 2]) === 0;
for (let y = 0; y < h; y++) for (let x = 0; x < w; x++) {
  const i = (y * w + x) * 4;
  if (same && (data[i] !== mine[i] || data[i + 1] !== mine[i + 1] ||
               data[i + 2] !== mine[i + 2] || data[i + 3] !== mine[i + 3])) same = false;
  if (mine && mine[i + 3] !== 255) opaque = false;
  if (!(data[i] | data[i + 1] | data[i + 2])) continue;
  lit++; sx += x; sy += y;
  if (data[i] !== 255 || data[i + 1] !== 255 || data[i + 2] !== 255 || data[i + 3] !== 255) white = false;
  if (dark(x - 1, y) && dark(x + 1, y) && dark(x, y - 1) && dark(x, y + 1)) single++;
  left = Math.min(left, x); right = Math.max(right, x); top = Math.min(top, y); bottom = Math.max(bottom, y);
}
return {w, h, lit, white, single, same, opaque, cx: lit ? sx / lit : null, cy: lit ? sy / lit : null,
        box: [left, top, right, bottom], frames: window.cosmara.frames};
"""


def load(browser, url, query=""):
    browser.get(url + query)
    wait_for(lambda: browser.execute_script("return window.cosmara && window.cosmara.frames >= 3"),
             what="the first frames")


def stats(browser):
    return browser.execute_script(CANVAS_STATS)


def frames(browser):
    return browser.execute_script("return window.cosmara.frames")


def wait_frames(browser, count):
    start = frames(browser)
    wait_for(lambda: frames(browser) >= start + count, what=f"{count} more frames")


def state(browser, name):
    return browser.execute_script(f"return window.cosmara.{name}")


def messages(browser):
    return browser.execute_script("return window.cosmara.messages")


watch_console = webbed.watch_console
console_seen = webbed.console_seen


def test_stars_appear_and_move_and_the_canvas_is_the_modules_picture(site, any_browser):
    browser = any_browser
    load(browser, site, "?stars=2000")
    first = stats(browser)
    assert first["lit"] > 500, first
    assert first["same"], "the canvas holds exactly the module's picture"
    wait_frames(browser, 3)
    later = stats(browser)
    assert later["same"]
    assert later["lit"] > 500
    # Different frames give different pictures: the stars moved.
    digest = PICTURE + "let d = 0; for (let i = 0; i < picture.length; i++) d = (d * 31 + picture[i]) | 0; return d"
    before = browser.execute_script(digest)
    wait_frames(browser, 2)
    after = browser.execute_script(digest)
    assert before != after


def test_a_sparse_field_leaves_no_trails(site, browser):
    # Ten straight white stars: a trail would add lit pixels frame after frame.
    load(browser, site, "?stars=10&color=0&rotate=0")
    biggest_disc = 4 * 16 * 16  # a star's disc never exceeds a radius of 15 here
    for _ in range(8):
        wait_frames(browser, 4)
        s = stats(browser)
        assert s["same"], "the canvas holds exactly the module's picture"
        assert s["lit"] <= 10 * biggest_disc, s


def test_white_mode_from_the_address_lights_only_white_pixels(site, any_browser):
    browser = any_browser
    load(browser, site, "?stars=3000&color=0&rotate=1")
    wait_frames(browser, 30)  # discs grown far from the centre
    s = stats(browser)
    assert s["lit"] > 1000 and s["white"], s
    assert browser.find_element(By.ID, "color").is_selected() is False
    assert browser.find_element(By.ID, "rotate").is_selected() is True
    assert browser.find_element(By.ID, "stars").get_attribute("value") == "3000"
    assert messages(browser) == []


def test_colour_mode_lights_coloured_pixels(site, browser):
    load(browser, site, "?stars=3000&color=1")
    wait_frames(browser, 5)
    assert not stats(browser)["white"]


def cannot_show(rules, written):
    return f"Cannot show {written} stars: the number must be from {rules['MinStars']} to {rules['MaxStars']}."


# A count in the address as written there, and the count the page takes, or
# None and the text as its sentence shows it: the module reads the whole
# text, as every edition does.
COUNTS = [
    ("0" * 600 + "700", 700, None),
    ("0" * 600 + "5000", 5000, None),
    ("0", 0, None),
    ("2000000", None, "2000000"),
    ("1000001", None, "1000001"),
    ("abc", None, "abc"),
    ("-1", None, "-1"),
    ("%2B5", None, "+5"),
    ("5%20", None, "5 "),
    ("1e3", None, "1e3"),
    ("%C3%B1", None, "\u00f1"),
    # A zero byte ends nothing: the rest is read, and shown as its picture.
    ("5%00x", None, "5\u2400x"),
    ("5%0A", None, "5\u240a"),
]


def test_a_count_is_taken_whole_or_refused_with_the_savers_sentence(site, any_browser, rules):
    browser = any_browser
    # One browser for the whole table: a refused count takes the default
    # whatever the browser remembers.
    wrong = []
    for written, count, shown in COUNTS:
        load(browser, site, f"?stars={written}&color=0")
        said = messages(browser)
        slider_text = browser.find_element(By.ID, "stars-value").text
        if count is not None:
            want = ([], str(count), f"stars={count}&")
        else:
            want = ([cannot_show(rules, shown)], str(rules["DefaultStarCount"]), f"stars={rules['DefaultStarCount']}&")
            if browser.find_element(By.ID, "message").text != want[0][0]:
                wrong.append((written, "shown", browser.find_element(By.ID, "message").text))
        if (said, slider_text) != want[:2] or want[2] not in browser.current_url:
            wrong.append((written, said, slider_text, browser.current_url))
    assert wrong == []
    # The flag beside the refused counts was taken.
    assert stats(browser)["white"]


def test_a_bad_value_in_the_address_takes_the_default_not_the_remembered_one(site, any_browser, rules):
    browser = any_browser
    load(browser, site, "?stars=300&color=0&rotate=0&lang=fr")
    # Remembered now; the address asks for values the page cannot honour,
    # except rotate=0, which is good and wins as ever.
    load(browser, site, "?stars=abc&color=2&rotate=0&lang=xx")
    assert messages(browser) == [
        cannot_show(rules, "abc")[:-1] + '. The color setting "2" must be 0 or 1. '
        'The language "xx" must be one of en, gl, es, fr, de, it, pt.']
    assert browser.find_element(By.ID, "stars-value").text == str(rules["DefaultStarCount"])
    assert browser.find_element(By.ID, "color").is_selected() is rules["DefaultColored"]
    assert browser.find_element(By.ID, "rotate").is_selected() is False
    assert browser.find_element(By.ID, "about-title").text == "About Cosmara XE"
    assert (f"stars={rules['DefaultStarCount']}&color={int(rules['DefaultColored'])}&rotate=0&lang=en"
            in browser.current_url)


def test_settings_are_remembered_and_the_address_wins(site, any_browser):
    browser = any_browser
    load(browser, site, "?stars=300&color=0&rotate=0&lang=fr")
    load(browser, site)
    assert browser.find_element(By.ID, "stars").get_attribute("value") == "300"
    assert browser.find_element(By.ID, "color").is_selected() is False
    assert browser.find_element(By.ID, "about-title").text == "Sur Cosmara XE"
    load(browser, site, "?stars=700")
    assert browser.find_element(By.ID, "stars").get_attribute("value") == "700"
    assert browser.find_element(By.ID, "color").is_selected() is False
    assert "stars=700" in browser.current_url and "color=0" in browser.current_url
    # A change on the panel goes to the address and is remembered.
    browser.find_element(By.ID, "color").click()
    assert "color=1" in browser.current_url
    load(browser, site)
    assert browser.find_element(By.ID, "color").is_selected() is True


def fullscreen(browser):
    return browser.execute_script("return !!document.fullscreenElement")


# What the page says on entering full screen where the engine refuses the wake
# lock: WebKit refuses it on 127.0.0.1.
REFUSED_WAKE_LOCK = {"webkit": "The screen may sleep: the browser refused to keep it awake (Permission was denied)"}


def said_on_entering(browser, times=1):
    refused = REFUSED_WAKE_LOCK.get(webbed.engine_of(browser))
    return [refused] * times if refused else []


def wait_for_the_wake_lock(browser):
    if REFUSED_WAKE_LOCK.get(webbed.engine_of(browser)):
        wait_for(lambda: messages(browser), what="the refused wake lock said")
        assert messages(browser) == said_on_entering(browser)
        assert not state(browser, "wakeLockHeld")
    else:
        wait_for(lambda: state(browser, "wakeLockHeld"), what="the wake lock")


def enter_from_button(browser):
    webbed.click(browser, browser.find_element(By.ID, "fullscreen"))
    wait_for(lambda: fullscreen(browser), what="full screen")
    wait_for_the_wake_lock(browser)
    assert browser.execute_script("return getComputedStyle(document.getElementById('sky')).cursor") == "none"
    assert not browser.find_element(By.ID, "panel").is_displayed()


def assert_left(browser):
    wait_for(lambda: not fullscreen(browser), what="leaving full screen")
    wait_for(lambda: not state(browser, "wakeLockHeld"), what="the wake lock let go")
    assert browser.find_element(By.ID, "panel").is_displayed()
    assert browser.execute_script("return getComputedStyle(document.getElementById('sky')).cursor") != "none"


@pytest.mark.parametrize("how", ["key", "click", "touch", "the last move"])
def test_full_screen_from_the_button_ends_as_the_saver_does(site, open_browser, engine, rules, how):
    if how == "touch" and engine != "chromium":
        pytest.skip("a touch comes from Chromium's own protocol")
    browser = open_browser()
    load(browser, site)
    watch_console(browser)
    assert state(browser, "wakeLockHeld") is False
    enter_from_button(browser)
    canvas = browser.find_element(By.ID, "sky")
    if how == "key":
        webbed.press(browser, "x")
    elif how == "click":
        webbed.click(browser, canvas)
    elif how == "touch":
        for kind, points in (("touchStart", [{"x": 200, "y": 150}]), ("touchEnd", [])):
            browser.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})
    else:
        path = [(100 + 3 * i, 100 + 2 * i) for i in range(rules["MovesThatEnd"])]
        webbed.move_pointer(browser, path[:-1])
        time.sleep(0.3)
        assert fullscreen(browser), "one move fewer ends nothing"
        assert state(browser, "wakeLockHeld") is not REFUSED_WAKE_LOCK.get(engine)
        webbed.move_pointer(browser, path[-1:])
    assert_left(browser)
    assert messages(browser) == said_on_entering(browser)
    assert console_seen(browser) == []


def test_the_f_key_enters_full_screen(site, any_browser):
    browser = any_browser
    load(browser, site)
    webbed.press(browser, "f")
    wait_for(lambda: fullscreen(browser), what="full screen")
    wait_for_the_wake_lock(browser)
    webbed.press(browser, "f")
    assert_left(browser)


# A busy browser: it says each change of full screen to the page only when
# the test lets it (window.tellFullScreen()), long after
# document.fullscreenElement has changed.
SLOW_TO_TELL = """
const untold = [];
window.addEventListener('fullscreenchange', event => {
  if (event.isTrusted) {
    event.stopImmediatePropagation();
    untold.push(event.target);
  }
}, true);
window.tellFullScreen = () => untold.splice(0).forEach(
  target => target.dispatchEvent(new Event('fullscreenchange', { bubbles: true })));
"""


def test_keys_before_the_browser_tells_of_full_screen_act_on_what_is_shown(site, browser):
    load(browser, site)
    watch_console(browser)
    browser.execute_script(SLOW_TO_TELL)
    for _ in range(2):
        webbed.press(browser, "f")
        wait_for(lambda: fullscreen(browser), what="full screen")
        assert not browser.find_element(By.ID, "panel").is_displayed()
        assert browser.execute_script("return getComputedStyle(document.getElementById('sky')).cursor") == "none"
        # The key ends the saver shown, though the page was not yet told of it.
        webbed.press(browser, "x")
        wait_for(lambda: not fullscreen(browser), what="leaving full screen")
        assert browser.find_element(By.ID, "panel").is_displayed()
    browser.execute_script("window.tellFullScreen()")
    wait_frames(browser, 2)
    assert not state(browser, "wakeLockHeld")
    assert messages(browser) == []
    assert console_seen(browser) == []


def test_a_refused_full_screen_is_said_in_one_line(site, browser):
    load(browser, site)
    # A click from a script is no user's gesture: the browser refuses.
    browser.execute_script("document.getElementById('fullscreen').click()")
    wait_for(lambda: messages(browser), what="the message")
    assert len(messages(browser)) == 1
    assert messages(browser)[0].startswith("The browser refused full screen (")
    assert not fullscreen(browser) and not state(browser, "wakeLockHeld")
    wait_frames(browser, 2)


def test_a_refused_wake_lock_is_said_in_one_line(site, browser):
    load(browser, site)
    browser.execute_script("""
        navigator.wakeLock.request = () => Promise.reject(new DOMException('not allowed', 'NotAllowedError'));""")
    browser.find_element(By.ID, "fullscreen").click()
    wait_for(lambda: fullscreen(browser), what="full screen")
    wait_for(lambda: messages(browser), what="the message")
    assert messages(browser) == ["The screen may sleep: the browser refused to keep it awake (not allowed)"]
    ActionChains(browser).send_keys("x").perform()
    wait_for(lambda: not fullscreen(browser), what="leaving full screen")


@pytest.mark.parametrize("ratio", [1, 2])
def test_a_resize_keeps_the_field_centred_and_sharp(site, open_browser, ratio):
    browser = open_browser(800, 600, scale=ratio)
    load(browser, site, "?stars=4000&color=0&rotate=0")
    assert browser.execute_script("return getComputedStyle(document.body).backgroundColor") == "rgb(0, 0, 0)"
    for size in [(800, 600), (1000, 500), (500, 700)]:
        inner = webbed.set_view(browser, *size)
        assert inner[2] == ratio
        want = [inner[0] * ratio, inner[1] * ratio]
        wait_for(lambda: state(browser, "size") == want, what=f"a canvas of {want}")
        wait_frames(browser, 3)
        s = stats(browser)
        assert [s["w"], s["h"]] == want
        assert browser.execute_script(
            "const r = document.getElementById('sky').getBoundingClientRect(); return [r.width, r.height]") == inner[:2]
        # The stars fly out of the middle of the new picture.
        assert abs(s["cx"] - s["w"] / 2) < s["w"] * 0.05, s
        assert abs(s["cy"] - s["h"] / 2) < s["h"] * 0.05, s
        # Stars far out are pixels, each one a device pixel, pure white,
        # on black.
        assert s["white"] and s["single"] > 100 and s["opaque"], s


# The page's frames held back: while frameGate.held, requestAnimationFrame's
# callbacks wait until frameGate.step() lets them run.
FRAME_GATE = """
(() => {
  const ask = window.requestAnimationFrame.bind(window);
  const gate = window.frameGate = { held: false, waiting: [] };
  window.requestAnimationFrame = callback => {
    if (!gate.held) return ask(callback);
    gate.waiting.push(callback);
    return 0;
  };
  gate.step = () => gate.waiting.splice(0).forEach(callback => ask(callback));
})();
"""


def view(browser, width, height):
    browser.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                            {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})
    wait_for(lambda: state(browser, "size") == [width, height], what=f"a canvas of {width} x {height}")


def test_after_a_resize_and_back_the_next_frame_is_cleared_whole(site, browser):
    # Size A, frames; B, then A again before the next frame: the module frees
    # and makes the picture at each, and its allocator hands A's memory back.
    browser.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": FRAME_GATE})
    browser.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                            {"width": 640, "height": 480, "deviceScaleFactor": 1, "mobile": False})
    load(browser, site, "?stars=400&color=0&rotate=0")
    wait_frames(browser, 5)
    browser.execute_script("window.frameGate.held = true")
    time.sleep(0.3)  # a frame already asked for
    drawn = frames(browser)
    view(browser, 500, 360)
    view(browser, 640, 480)
    assert frames(browser) == drawn, "no frame between the resizes"
    browser.execute_script("window.frameGate.step()")
    wait_for(lambda: frames(browser) == drawn + 1, what="the frame after the resizes")
    assert state(browser, "lastRects") == -1, "the frame after a resize changes the whole picture"
    # Clear, then paint: every pixel opaque, and nothing lit but white stars.
    s = stats(browser)
    assert s["same"] and s["opaque"] and s["white"], s
    assert 0 < s["lit"] <= 400 * 4 * 16 * 16, s


def screenshot_pixels(browser):
    """The screenshot's pixels as RGB bytes, width and height (ImageMagick)."""
    png = browser.get_screenshot_as_png()
    size = subprocess.run(["identify", "-format", "%w %h", "png:-"], input=png, capture_output=True,
                          check=True).stdout.split()
    rgb = subprocess.run(["convert", "png:-", "rgb:-"], input=png, capture_output=True, check=True).stdout
    return rgb, int(size[0]), int(size[1])


def test_the_screen_shows_the_canvas_unscaled_at_a_ratio_of_two(site):
    browser = webbed.chromium(800, 600, scale=2)
    try:
        load(browser, site, "?stars=3000&color=0&rotate=0")
        browser.find_element(By.ID, "hide").click()
        wait_frames(browser, 15)
        button = browser.execute_script(
            "const r = document.getElementById('show-panel').getBoundingClientRect();"
            "return [r.left, r.top, r.right, r.bottom].map(v => Math.round(v * devicePixelRatio));")
        rgb, w, h = screenshot_pixels(browser)
        assert [w, h] == state(browser, "size")
        # A canvas stretched by the browser would show grey, blurred stars.
        lit = grey = 0
        for i in range(0, len(rgb), 3):
            x, y = (i // 3) % w, (i // 3) // w
            if button[0] - 2 <= x < button[2] + 2 and button[1] - 2 <= y < button[3] + 2:
                continue
            r, g, b = rgb[i], rgb[i + 1], rgb[i + 2]
            if r or g or b:
                lit += 1
                grey += not (r == g == b == 255)
        assert lit > 1000 and grey == 0, (lit, grey)
    finally:
        browser.quit()


LANGUAGES = [
    ("en", "About Cosmara XE", "A field of stars for your screen."),
    ("gl", "Acerca de Cosmara XE", "Un campo de estrelas para a túa pantalla."),
    ("es", "Acerca de Cosmara XE", "Un campo de estrellas para tu pantalla."),
    ("fr", "Sur Cosmara XE", "Un champ d'étoiles pour votre écran."),
    ("de", "Über Cosmara XE", "Ein Sternenfeld für Ihren Bildschirm."),
    ("it", "Circa Cosmara XE", "Un campo di stelle per il tuo schermo."),
    ("pt", "Sobre Cosmara XE", "Um campo de estrelas para o seu ecrã."),
]


def test_the_flag_buttons_change_the_about_language(site, browser):
    load(browser, site)
    buttons = browser.find_elements(By.CSS_SELECTOR, "#flags button")
    assert [b.get_attribute("data-lang") for b in buttons] == [code for code, _, _ in LANGUAGES]
    assert browser.find_element(By.ID, "about-title").text == "About Cosmara XE"
    for button, (code, title, credit) in zip(buttons, LANGUAGES):
        button.click()
        assert browser.find_element(By.ID, "about-title").text == title
        assert browser.find_element(By.ID, "credit1").text == credit
        assert button.get_attribute("aria-checked") == "true"
        assert f"lang={code}" in browser.current_url
        # Each button shows its flag, drawn by the script that draws the dialog's.
        # Shown at the dialog's size, drawn at three times it: sharp at up to
        # three device pixels to a CSS pixel.
        shown, drawn = browser.execute_script(
            "const img = arguments[0].querySelector('img');"
            "return [[img.width, img.height], [img.naturalWidth, img.naturalHeight]]", button)
        assert shown[0] == 28 and shown[1] in (17, 18)
        assert drawn == [3 * shown[0], 3 * shown[1]]
    assert browser.find_element(By.ID, "maker").text.startswith("Cosmara Workshop")
    assert browser.find_element(By.ID, "contact").text == "cosmara@example.com"


def test_the_panel_hides_and_comes_back(site, any_browser):
    browser = any_browser
    load(browser, site)
    browser.find_element(By.ID, "hide").click()
    assert not browser.find_element(By.ID, "panel").is_displayed()
    browser.find_element(By.ID, "show-panel").click()
    assert browser.find_element(By.ID, "panel").is_displayed()


def test_frames_come_no_faster_than_the_frame_period_and_stop_in_a_hidden_tab(site, any_browser, rules):
    browser = any_browser
    load(browser, site)
    watch_console(browser)
    start_frames, start_ms = browser.execute_script("return [window.cosmara.frames, performance.now()]")
    time.sleep(2)
    end_frames, end_ms = browser.execute_script("return [window.cosmara.frames, performance.now()]")
    assert 0 < end_frames - start_frames <= (end_ms - start_ms) / rules["FramePeriodMilliseconds"] + 1
    webbed.hide_and_show(browser, site + "?stars=10")
    wait_for(lambda: len(state(browser, "visibility")) >= 2, what="the tab hidden and shown again")
    (hidden, at_hiding, hid_ms), (shown, at_showing, shown_ms) = state(browser, "visibility")[:2]
    assert hidden and not shown
    assert shown_ms - hid_ms > 800
    assert at_showing == at_hiding, "no frame while the tab was hidden"
    wait_frames(browser, 3)
    assert console_seen(browser) == []


def native_digests(width, height, stars, rotating, count):
    tool = os.environ.get("COSMARA_FRAME_DIGEST",
                          str(webbed.ROOT / "build" / "native" / "tests" / "web" / "cosmara_frame_digest"))
    if not os.path.exists(tool):
        pytest.skip(f"no native build of the frame comparison: {tool} (cmake --build --preset native)")
    out = subprocess.run([tool, str(width), str(height), str(stars), str(rotating), str(count)],
                         capture_output=True, text=True, check=True).stdout
    return [int(line, 16) for line in out.split()]


@pytest.mark.parametrize("width, height, stars, rotating", [(640, 480, 1000, 1), (640, 480, 1000, 0),
                                                            (1280, 720, 5000, 1)])
def test_white_frames_match_the_native_builds(test_site, browser, width, height, stars, rotating):
    count = 300
    want = native_digests(width, height, stars, rotating, count)
    # The test build's own module, on a page of its own (tests/web/digest.html).
    browser.get(test_site + "digest.html")
    wait_for(lambda: browser.execute_script("return typeof window.whiteDigests === 'function'"),
             what="the frame comparison's module")
    got = browser.execute_script("return window.whiteDigests(...arguments)", width, height, stars, rotating, count)
    assert len(got) == count
    first = next((i for i in range(count) if got[i] != want[i]), None)
    assert first is None, f"frame {first} differs between the WebAssembly and the native build"


def address_and_stored(browser):
    return browser.execute_script("""
        return [new URLSearchParams(location.search).get('stars'),
                String(JSON.parse(localStorage.getItem('cosmara-settings')).stars),
                document.getElementById('stars').value, document.getElementById('stars-value').textContent]""")


def drag_back_and_forth(browser):
    slider = browser.find_element(By.ID, "stars")
    chain = ActionChains(browser, duration=0).click_and_hold(slider)
    for i in range(350):
        chain.move_by_offset(3 if (i // 25) % 2 == 0 else -3, 0)
    chain.move_by_offset(7, 0).release().perform()


def hold_an_arrow_key(browser):
    browser.find_element(By.ID, "stars").click()
    ActionChains(browser, duration=0).send_keys(Keys.ARROW_LEFT * 330).perform()


@pytest.mark.parametrize("slide", [drag_back_and_forth, hold_an_arrow_key], ids=["drag", "arrow key"])
def test_after_a_quick_slide_the_address_and_the_storage_say_what_the_slider_shows(site, browser, slide):
    # Hundreds of steps in a few seconds: more address writes than the
    # browser takes in a row.
    load(browser, site)
    slide(browser)
    shown = browser.find_element(By.ID, "stars").get_attribute("value")
    assert shown != "5000"
    wait_for(lambda: len(set(address_and_stored(browser))) == 1, what="the address and the storage to catch up")
    assert address_and_stored(browser)[0] == shown
    # A few steps more, and a reload at once, before the address is due: the
    # choice stays, and again after a second reload.
    ActionChains(browser, duration=0).send_keys(Keys.ARROW_RIGHT * 3).perform()
    shown = str(int(shown) + 30)
    for _ in range(2):
        browser.refresh()
        wait_for(lambda: browser.execute_script("return window.cosmara && window.cosmara.frames >= 1"),
                 what="the page reloaded")
        assert address_and_stored(browser) == [shown] * 4


def test_a_fragment_stays_when_the_settings_are_written_back(site, any_browser):
    browser = any_browser
    load(browser, site, "?stars=20#frag")
    assert browser.current_url.endswith("#frag")
    assert "stars=20&color=1&rotate=1&lang=en#frag" in browser.current_url
    browser.find_element(By.ID, "color").click()
    wait_for(lambda: "color=0" in browser.current_url, what="the address written")
    assert browser.current_url.endswith("?stars=20&color=0&rotate=1&lang=en#frag")


def test_a_page_whose_module_has_not_started_throws_nothing_when_shown_again(tmp_path, any_browser):
    # The page without its module: the script is there, the module never starts.
    browser = any_browser
    for name in ("index.html", "cosmara.js", "cosmara.ico"):
        shutil.copy(webbed.SITE / name, tmp_path / name)
    with webbed.serve(tmp_path) as url:
        browser.get(url)
        watch_console(browser)
        webbed.hide_and_show(browser, url + "cosmara.ico")
        wait_for(lambda: len(state(browser, "visibility")) >= 2, what="the tab hidden and shown again")
        time.sleep(0.3)
        # Nor does F start a saver that has nothing to show.
        webbed.press(browser, "f")
        time.sleep(0.3)
        assert not fullscreen(browser)
        assert [line for line in console_seen(browser) if "wasm" not in line] == []
        assert state(browser, "frames") == 0


# A browser whose ResizeObserver has no device-pixel boxes, as WebKit's.
NO_DEVICE_PIXEL_BOX = """() => {
const observe = ResizeObserver.prototype.observe;
ResizeObserver.prototype.observe = function (target, options) {
  if (options && options.box === 'device-pixel-content-box') throw new TypeError('no device-pixel boxes');
  return observe.call(this, target, options);
};
}"""


def test_a_change_of_pixel_ratio_alone_redraws_at_the_new_size(site):
    # Firefox over BiDi changes the ratio and not the view's size, as a window
    # moved to a screen of another scale. (Chromium's emulated ratio changes
    # devicePixelRatio but tells neither media queries nor ResizeObserver.)
    if webbed.missing("firefox"):
        pytest.skip(f"no firefox here: {webbed.missing('firefox')} (scripts/setup.sh installs it)")
    browser = bidi.Firefox(640, 480)
    try:
        browser.send("script.addPreloadScript", {"functionDeclaration": NO_DEVICE_PIXEL_BOX})
        load(browser, site, "?stars=3000&color=0&rotate=0")
        watch_console(browser)
        assert state(browser, "size") == [640, 480]
        for ratio in (2, 1.5, 1):
            browser.set_window_size(640, 480, ratio)
            want = [round(640 * ratio), round(480 * ratio)]
            wait_for(lambda: state(browser, "size") == want, what=f"a canvas of {want} at a ratio of {ratio}")
            wait_frames(browser, 3)
            s = stats(browser)
            assert s["same"] and [s["w"], s["h"]] == want, s
        assert console_seen(browser) == []
    finally:
        browser.quit()
