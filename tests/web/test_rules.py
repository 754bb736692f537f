"""The page held to the saver's rule book (engine/SaverRules.h): what the module
gives the script, what the panel shows on a first visit, and that the shipped
module carries nothing only the tests need."""
import re
import urllib.request

from selenium.webdriver.common.by import By

import webbed
from webbed import wait_for

MODULE_RULES = """
return {DefaultColored: Module._cosmara_default_colored(), DefaultRotating: Module._cosmara_default_rotating(),
        DefaultStarCount: Module._cosmara_default_stars(), SliderMinStars: Module._cosmara_slider_min_stars(),
        SliderMaxStars: Module._cosmara_slider_max_stars(),
        FramePeriodMilliseconds: Module._cosmara_frame_period_ms(), MovesThatEnd: Module._cosmara_moves_that_end()};
"""


def test_the_module_and_a_first_visits_panel_hold_to_the_rule_book(site, browser, rules):
    browser.get(site)
    wait_for(lambda: browser.execute_script("return window.cosmara && window.cosmara.frames >= 1"),
             what="the first frame")
    given = browser.execute_script(MODULE_RULES)
    assert given == {name: int(rules[name]) for name in given}
    # A fresh profile: nothing remembered, nothing in the address.
    slider = browser.find_element(By.ID, "stars")
    assert [int(slider.get_attribute(a)) for a in ("min", "max", "value")] == [
        rules["SliderMinStars"], rules["SliderMaxStars"], rules["DefaultStarCount"]]
    assert browser.find_element(By.ID, "stars-value").text == str(rules["DefaultStarCount"])
    assert browser.find_element(By.ID, "color").is_selected() is rules["DefaultColored"]
    assert browser.find_element(By.ID, "rotate").is_selected() is rules["DefaultRotating"]
    assert browser.execute_script("return window.cosmara.messages") == []


def test_the_page_as_served_writes_no_range_of_its_own(site):
    page = urllib.request.urlopen(site).read().decode()
    slider = re.search(r"<input[^>]*type=\"range\"[^>]*>", page).group(0)
    assert not re.search(r"\b(min|max|value)=", slider), slider


def test_the_shipped_module_carries_no_test_hook(site, test_site, browser):
    # The test build's module has the frame comparison, the shipped one not.
    assert b"_cosmara_white_digests" in (webbed.TEST_SITE / "cosmara_digest.js").read_bytes()
    for name in ("cosmara.js", "cosmara.wasm"):
        assert b"digest" not in (webbed.SITE / name).read_bytes(), name
    browser.get(site)
    wait_for(lambda: browser.execute_script("return window.cosmara && window.cosmara.frames >= 1"),
             what="the first frame")
    assert "_cosmara_frame" in browser.execute_script("return Object.keys(Module)")
    assert browser.execute_script("return Object.keys(Module).filter(k => /digest/i.test(k))") == []
    assert browser.execute_script("return Object.keys(window.cosmara).filter(k => /digest/i.test(k))") == []


# What the module says of a shown saver's input, one answer for each input in
# turn: 1 once the input so far ends it.
ENDINGS = """
return arguments[0].map(inputs => {
  Module._cosmara_saver_shown();
  return inputs.map(input => Module['_cosmara_saver_' + input]());
});
"""


def test_the_module_ends_the_saver_by_the_rule_book(site, browser, rules):
    browser.get(site)
    wait_for(lambda: browser.execute_script("return window.cosmara && window.cosmara.frames >= 1"),
             what="the first frame")
    moves = rules["MovesThatEnd"]
    cases = [
        (["key"], [1]),
        (["button"], [1]),
        (["touch"], [1]),
        (["wheel"] * 30, [0] * 30),
        (["move"] * moves, [0] * (moves - 1) + [1]),
        # A saver shown anew counts its moves from nothing.
        (["move"] * (moves - 1), [0] * (moves - 1)),
        (["wheel", "move", "key", "move"], [0, 0, 1, 1]),
    ]
    got = browser.execute_script(ENDINGS, [inputs for inputs, _ in cases])
    assert got == [answers for _, answers in cases]


# The module's pacing on a clock of the test's own: for each tick's time in
# milliseconds, whether it draws and how long until the next frame is due.
PACING = """
Module._cosmara_pace_anew();
return arguments[0].map(now => [Module._cosmara_frame_due(now), Module._cosmara_ms_to_next_frame(now)]);
"""


def test_the_module_paces_the_frames_by_the_rule_book(site, browser, rules):
    browser.get(site)
    wait_for(lambda: browser.execute_script("return window.cosmara && window.cosmara.frames >= 1"),
             what="the first frame")
    period = rules["FramePeriodMilliseconds"]
    ticks = [1000, 1000 + period - 1, 1000 + period, 1000 + 2 * period + 5,
             # Late by several periods: the next is due at once, and only it.
             1000 + 6 * period, 1000 + 6 * period + 1, 1000 + 6 * period + 2]
    # One script: the page's own ticks cannot come between.
    got = browser.execute_script(PACING, ticks)
    assert got == [[1, period], [0, 1], [1, period], [1, period - 5], [1, 0], [1, period - 1], [0, period - 2]]
