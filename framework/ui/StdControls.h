#pragma once
// The plain system controls of a dialog: a label and a check box.
#include "framework/system/Win32.h"

#include "framework/system/Classes.h"
#include "framework/ui/ChildControl.h"

// A line of text (a STATIC window).
class TLabel : public TChildControl {
public:
    explicit TLabel(TComponent* owner) : TChildControl(owner) {}

protected:
    void CreateParams(TCreateParams& params) override;
};

// A check box with its caption on the right.
class TCheckBox : public TChildControl {
public:
    explicit TCheckBox(TComponent* owner) : TChildControl(owner) {}

    bool Checked() const { return FChecked; }
    // OnClick follows every change of state, made by code or by the user, and
    // only a change.
    void SetChecked(bool checked);
    TNotifyEvent OnClick;

    void WndProc(TMessage& message) override;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;

private:
    void Changed(bool checked);

    bool FChecked = false;
};
