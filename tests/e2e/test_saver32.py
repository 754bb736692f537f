"""The 32-bit build starts and closes like the 64-bit one, where 32-bit Wine runs."""
import pytest

from conftest import SCR32, WINE32, settings_file, wine32_works, xdotool


@pytest.mark.skipif(not wine32_works(), reason="32-bit Wine cannot run on this machine")
def test_32_bit_saver_starts_and_closes(driver, launch):
    process = launch(SCR32, "/s", settings=settings_file(1, 1, 100), wine=WINE32)
    window = driver.find("TForm1")
    assert window, f"no saver window appeared; output: {process.output()}"
    assert driver.flag() == 1
    assert driver.sync(window["hwnd"])
    xdotool("key", "Escape")
    assert process.wait() == 0
    assert driver.flag() == 0
