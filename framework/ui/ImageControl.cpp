#include "ui/ImageControl.h"

TImageControl::TImageControl()
{
    OnChange = [this] { Invalidate(); };
}

void TImageControl::Invalidate()
{
    if (FInvalidated || !OnInvalidate) return;
    FInvalidated = true;
    OnInvalidate();
}
