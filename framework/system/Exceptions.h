#pragma once
// The exception family the program reports to the user. Messages are UI text
// (UTF-16 on Windows), so they live in std::wstring; what() gives a UTF-8 copy
// for logs and test output.
#include <stdexcept>
#include <string>

#include "framework/system/Utf8.h"

class Exception : public std::exception {
public:
    explicit Exception(std::wstring message);
    const std::wstring& Message() const { return FMessage; }
    const char* what() const noexcept override { return FNarrow.c_str(); }

private:
    std::wstring FMessage;
    std::string FNarrow;
};

class EConvertError : public Exception {
public:
    using Exception::Exception;
};

class EStreamError : public Exception {
public:
    using Exception::Exception;
};

class EFOpenError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

class EFCreateError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

// A write or replace that failed after the file was opened.
class EWriteError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

class EInvalidGraphicOperation : public Exception {
public:
    using Exception::Exception;
};

class EOutOfResources : public Exception {
public:
    using Exception::Exception;
};

// A failed operating-system call: "System Error.  Code: N.\r\n<system text>".
// A call that fails without setting an error code (ImageList_Create, say)
// would read "Code: 0" and "completed successfully": it says "<call> failed"
// instead.
class EOSError : public Exception {
public:
    explicit EOSError(unsigned long code, std::string failedCall = {});
    unsigned long ErrorCode() const { return FCode; }
    // The name of the call that failed. The user's message shows it only when
    // there is no code; what() always does, for logs and test output.
    const std::string& FailedCall() const { return FFailedCall; }
    const char* what() const noexcept override { return FWhat.c_str(); }

private:
    unsigned long FCode;
    std::string FFailedCall;
    std::string FWhat;
};

// Raises EOSError with the last operating-system error when `succeeded` is
// false; `call` names the call whose result it was.
void CheckOS(bool succeeded, const char* call);
// For calls that set no error code when they fail (ImageList_Create,
// CreateSolidBrush): raises EOSError naming the call, without a code, so an
// earlier call's code is not taken for this one's.
void CheckSucceeded(bool succeeded, const char* call);

// For catch blocks: the exception being handled as the user is shown it: an
// Exception as it is, a standard-library error with its message (a damaged
// settings file asking for two billion stars says so), anything else as an
// Exception with no text.
Exception ExceptionBeingHandled();

// "Message." as the user sees it: a full stop is added when the message does not
// already end in one (or in a character that sorts before it).
std::wstring MessageForDisplay(const std::wstring& message);
