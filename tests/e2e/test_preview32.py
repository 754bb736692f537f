"""The 32-bit build's preview takes its host's handle and ends as the 64-bit one does,
where 32-bit Wine runs."""
import pytest

from conftest import SCR32, WINE32, wine32_works
from test_preview import SC_CLOSE, WM_SYSCOMMAND, host, preview  # noqa: F401 (fixtures)


@pytest.mark.skipif(not wine32_works(), reason="32-bit Wine cannot run on this machine")
def test_32_bit_preview_fills_its_framed_host_and_closes(host, preview):
    where = host(300, 200, 320, 240, "framed")
    running = preview(where, program=SCR32, wine=WINE32)
    placed = running.placement()
    assert placed["parent"] == where.hwnd
    assert (placed["left"], placed["top"]) == (0, 0)
    assert placed["client"] == placed["size"] == where.placement()["size"]
    running.post(WM_SYSCOMMAND, SC_CLOSE)
    assert running.ends() == 0
