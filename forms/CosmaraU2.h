#pragma once
// The preview: a borderless child of a host program's window (its handle is
// the second command-line argument), as large as that window, showing the
// star field every frame period until a WM_SYSCOMMAND arrives or the host
// goes away.
#include <memory>

#include "engine/TCosmara.h"
#include "forms/StarView.h"
#include "framework/ui/Forms.h"

class TForm2 : public TForm {
public:
    explicit TForm2(TComponent* owner);

    // The picture, the timer and the star field, shown as the other forms show them.
    TStarView View;
    TTimer* Timer1;
    TImageControl* Image1;
    std::unique_ptr<TCosmara>& Sky = View.Sky;

    void FormCreate(TObject* sender);
    void FormDestroy(TObject* sender);
    void FormShow(TObject* sender);
    void FormResize(TObject* sender);
    void Timer1Timer(TObject* sender);
    void HostWatchTimer(TObject* sender);
    void PreviewWndProc(TMessage& message);

private:
    bool HostAlive() const;
    // Ticks on the application's window while the preview is shown.
    std::unique_ptr<TTimer> FHostWatch;
};

extern TForm2* Form2;
