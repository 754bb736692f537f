#pragma once
// The preview window. For now a plain black window that closes on Escape or
// its close box.
#include "ui/Forms.h"

class TForm2 : public TForm {
public:
    explicit TForm2(TComponent* owner);
    ~TForm2() override;

    void FormShow(TObject* sender);
    void FormKeyDown(TObject* sender, WORD& key, TShiftState shift);
};

extern TForm2* Form2;
