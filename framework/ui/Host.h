#pragma once
// What the windows of the class library need from the program that makes
// them, handed to them by the application (CreateForm, NewForm, NewTimer) or
// by a test: where their exceptions go, the window that owns the top-level
// forms, and what happens when the main form shows or closes. The library
// below the application never names the application.
#include "framework/system/Win32.h"

class TObject;
class TForm;

class THost {
public:
    // Called inside a catch block: shows or records the exception being
    // handled. Must not throw: it runs where Windows called us.
    virtual void HandleException(TObject* sender) noexcept = 0;
    // The owner of every top-level form, made on first use.
    virtual HWND OwnerWindow() = 0;

    // The form whose closing ends the program; null until there is one.
    virtual TForm* MainForm() const = 0;
    // The main form is being shown (the owner window comes up with it).
    virtual void MainFormShowing() = 0;
    // The main form closed: the program ends once the queued messages are
    // dispatched.
    virtual void MainFormClosed() = 0;
    virtual bool Terminated() const = 0;

protected:
    ~THost() = default;
};
