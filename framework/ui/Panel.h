#pragma once
// A panel: a grey area with bevels that holds controls and pictures.
#include "framework/system/Win32.h"

#include <memory>
#include <vector>

#include "framework/ui/ImageControl.h"
#include "framework/ui/ChildControl.h"

enum TBevelCut { bvNone, bvLowered, bvRaised };

class TPanel : public TChildControl {
public:
    explicit TPanel(TComponent* owner) : TChildControl(owner) {}

    // Read when the panel paints. The outer bevel lies on the edge, the inner
    // one inside it; each is one pixel wide.
    TBevelCut BevelInner = bvNone;
    TBevelCut BevelOuter = bvRaised;

    // A picture on the panel, owned by it; alClient fills the panel inside
    // its bevels.
    TImageControl* AddImage();

    void WndProc(TMessage& message) override;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;

private:
    // The pictures first, then the face around them.
    void Paint(HDC dc) override;
    void AlignImages();
    int BevelWidth() const;

    std::vector<std::unique_ptr<TImageControl>> FImages;
};
