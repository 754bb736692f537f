#pragma once
// A top-level window built from its design: the properties a designer's form
// file holds, the form's events, and the images and timers it owns.
#include "framework/system/Win32.h"

#include <memory>
#include <string>
#include <vector>

#include "framework/ui/ImageControl.h"
#include "framework/ui/Controls.h"
#include "framework/graphics/ScopedGdi_win.h"
#include "framework/ui/Timer.h"

enum TFormBorderStyle { bsNone, bsSizeable, bsDialog };
enum TFormStyle { fsNormal, fsStayOnTop };
enum TWindowState { wsNormal, wsMaximized };
enum TPosition { poDesigned, poDefault, poScreenCenter };

class TForm : public TWinControl {
public:
    ~TForm() override;

    // Designed properties. They are read when the window is made, which is
    // after the design has been loaded.
    TFormBorderStyle BorderStyle = bsSizeable;
    TFormStyle FormStyle = fsNormal;
    TWindowState WindowState = wsNormal;
    TPosition Position = poDesigned;
    // Scale the designed size and position by the screen's pixels per inch
    // over 96. The settings dialog is not DPI-aware, so Windows reports 96
    // and scales its whole window where the screen is denser.
    bool Scaled = true;

    TColor Color() const { return FColor; }
    void SetColor(TColor color);
    // Writes the window text only when it differs from the current one.
    const std::wstring& Caption() const { return FCaption; }
    void SetCaption(const std::wstring& caption);

    int Left() const;
    int Top() const;
    void SetLeft(int left);
    void SetTop(int top);
    // Once the design is loaded, setting a client size makes the window if
    // there is none yet, then sizes it.
    int ClientWidth() const;
    int ClientHeight() const;
    void SetClientWidth(int width);
    void SetClientHeight(int height);

    // A form with a parent window is a child window of it (a host program's
    // window), not a top-level window. Changing it makes the window anew.
    HWND ParentWindow() const { return FParentWindow; }
    void SetParentWindow(HWND parent);

    bool Visible() const { return FVisible; }
    // While the design loads this only records the designed value; the form
    // shows itself when loading ends.
    void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Closing the host's main form ends the program; any other form hides.
    void Close();

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnShow;
    TNotifyEvent OnResize;
    TKeyEvent OnKeyDown;

    void WndProc(TMessage& message) override;

    // The form's life cycle, run by whoever makes and deletes the form (the
    // application's CreateForm and destructor). After the constructor: the
    // design is complete, so OnCreate runs (exceptions shown, the form goes
    // on) and a form designed visible shows itself. Before deletion, while
    // the members are alive: the timers stop and OnDestroy runs.
    void AfterConstruction();
    void BeforeDestruction();

protected:
    // `className` is the window class: forms are found by it from outside.
    TForm(TComponent* owner, std::wstring className);

    // Components of the design, owned by the form.
    TImageControl* AddImage();
    TTimer* AddTimer();
    // A control of the design, owned by the form, in `parent`: the form
    // itself or a panel of it.
    template <class T>
    T* AddControl(TWinControl* parent)
    {
        auto control = std::make_unique<T>(this);
        T* added = control.get();
        added->SetParent(parent);
        FControls.push_back(std::move(control));
        return added;
    }

    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;

    // The images, then the form's colour around them.
    void Paint(HDC dc) override;
    TCursor CursorAt(int x, int y) const override;

private:
    void AlignImages(int clientWidth, int clientHeight);
    void KeyDown(TMessage& message);
    void MouseMessage(const TMessage& message);
    TImageControl* ImageAt(int x, int y) const;
    HBRUSH BackgroundBrush();
    void SizeClientArea(int width, int height);
    // Where the window is, in its parent's coordinates or the screen's; the
    // designed place while there is no window.
    POINT Place() const;
    int Scale(int value) const;
    void ActivateControl(bool active);

    std::wstring FClassName;
    std::wstring FCaption;
    TColor FColor = clBtnFace;
    int FLeft = 0;
    int FTop = 0;
    int FClientWidth = 0;
    int FClientHeight = 0;
    HWND FParentWindow = nullptr;
    bool FLoading = true;
    bool FVisible = false;
    TGdiObject<HBRUSH> FBrush;
    std::vector<std::unique_ptr<TImageControl>> FImages;
    std::vector<std::unique_ptr<TTimer>> FTimers;
    std::vector<std::unique_ptr<TWinControl>> FControls;
    HWND FFocusedControl = nullptr; // where the focus was when the form was last left
};
