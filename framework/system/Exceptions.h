#pragma once
// The exception family the program reports to the user. Messages are UI text
// (UTF-16 on Windows), so they live in std::wstring; what() gives a UTF-8 copy
// for logs and test output.
#include <stdexcept>
#include <string>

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
class EOSError : public Exception {
public:
    explicit EOSError(unsigned long code, std::string failedCall = {});
    unsigned long ErrorCode() const { return FCode; }
    // The name of the call that failed, for whoever debugs or tests it; the
    // user's message does not show it.
    const std::string& FailedCall() const { return FFailedCall; }

private:
    unsigned long FCode;
    std::string FFailedCall;
};

// Raises EOSError with the last operating-system error when `succeeded` is
// false; `call` names the call whose result it was.
void CheckOS(bool succeeded, const char* call);

// "Message." as the user sees it: a full stop is added when the message does not
// already end in one (or in a character that sorts before it).
std::wstring MessageForDisplay(const std::wstring& message);

std::string ToUtf8(const std::wstring& text);
std::wstring FromUtf8(const std::string& text);
