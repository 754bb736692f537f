/*
 * Builds the wide messages shown to the user and their UTF-8 copies, and turns failed system calls
 * into exceptions. Whether an error code is present decides the wording.
 */
#include "framework/system/Exceptions.h"

#include "framework/system/Platform.h"

Exception::Exception(std::wstring message) : FMessage(std::move(message)), FNarrow(ToUtf8(FMessage)) {}

namespace {
std::wstring OSErrorMessage(unsigned long code, const std::string& call)
{
    if (code == 0) return (call.empty() ? std::wstring(L"A system call") : FromUtf8(call)) + L" failed";
    return L"System Error.  Code: " + std::to_wstring(code) + L".\r\n" + platform::ErrorText(code);
}
} // namespace

// The base reads failedCall before it is moved into FFailedCall, and FWhat, declared last, reads
// the member.
EOSError::EOSError(unsigned long code, std::string failedCall)
    : Exception(OSErrorMessage(code, failedCall)), FCode(code), FFailedCall(std::move(failedCall)),
      FWhat(code == 0 || FFailedCall.empty() ? Exception::what() : FFailedCall + ": " + Exception::what())
{
}

void CheckOS(bool succeeded, const char* call)
{
    if (!succeeded) throw EOSError(platform::LastError(), call);
}

void CheckSucceeded(bool succeeded, const char* call)
{
    if (!succeeded) throw EOSError(0, call);
}

Exception ExceptionBeingHandled()
{
    try {
        // Rethrows the current exception to sort it by type; outside a catch block this would end
        // the program.
        throw;
    } catch (const Exception& exception) {
        // Copies only the Exception part, so a derived type and its own what() are lost.
        return exception;
    } catch (const std::exception& error) {
        return Exception(FromUtf8(error.what()));
    } catch (...) {
        return Exception(L"");
    }
}

std::wstring MessageForDisplay(const std::wstring& message)
{
    if (!message.empty() && message.back() > L'.') return message + L".";
    return message;
}
