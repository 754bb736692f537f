#pragma once
// The preview: a borderless child of a host program's window (its handle is
// the second command-line argument), as large as that window, showing the
// star field every 40 ms until a WM_SYSCOMMAND arrives or the host goes away.
#include <memory>

#include "engine/TCosmara.h"
#include "ui/Forms.h"

class TForm2 : public TForm {
public:
    explicit TForm2(TComponent* owner);

    TTimer* Timer1;
    TImage* Image1;
    std::unique_ptr<TCosmara> Sky;

    void FormCreate(TObject* sender);
    void FormDestroy(TObject* sender);
    void FormShow(TObject* sender);
    void FormResize(TObject* sender);
    void Timer1Timer(TObject* sender);
    void PreviewWndProc(TMessage& message);

private:
    bool HostAlive() const;
    static void CALLBACK WatchHost(HWND window, UINT msg, UINT_PTR id, DWORD time);
    bool FWatching = false;
};

extern TForm2* Form2;
