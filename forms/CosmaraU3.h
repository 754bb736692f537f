#pragma once
// The settings dialog. For now a plain grey dialog window that closes on
// Escape or its close box.
#include "ui/Forms.h"

class TForm3 : public TForm {
public:
    explicit TForm3(TComponent* owner);
    ~TForm3() override;

    void FormShow(TObject* sender);
    void FormKeyDown(TObject* sender, WORD& key, TShiftState shift);
};

extern TForm3* Form3;
