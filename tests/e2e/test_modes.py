"""Which window the first command-line argument opens, and that every mode ends with 0."""
import pytest

from conftest import FORMS, SCR64, xdotool

MODES = [
    (["/s"], "TForm1"),
    (["/S"], "TForm1"),
    (["/s", "extra"], "TForm1"),
    (["/c"], "TForm3"),
    (["/C"], "TForm3"),
    (["/c:1234"], "TForm3"),
    (["/a"], "TForm3"),
    (["-s"], "TForm3"),
    (["s"], "TForm3"),
    (["/sx"], "TForm3"),
    (["/s:1234"], "TForm3"),
    ([], "TForm3"),
]


@pytest.mark.parametrize("args, form", MODES, ids=[" ".join(a) or "none" for a, _ in MODES])
def test_first_argument_picks_the_one_window(driver, launch, args, form):
    process = launch(SCR64, *args)
    window = driver.find(FORMS)
    assert window, f"no window appeared; output: {process.output()}"
    assert window["class"] == form

    mine = driver.windows(pid=window["pid"])
    assert [w["class"] for w in mine if w["class"] in FORMS] == [form], "exactly one form per process"
    application = [w for w in mine if w["class"] == "TApplication"]
    assert len(application) == 1
    assert application[0]["text"] == "Cosmara XE"

    if form == "TForm1":
        assert driver.sync(window["hwnd"])
        xdotool("key", "Escape")
    else:
        driver.close(window["hwnd"])
    assert process.wait() == 0
    assert driver.gone(form)
