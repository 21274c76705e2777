// The engine's error kinds. Every error carries the name of its kind and a message; race scoring
// writes both into a boat's "errorMessage" as "kind: message", so the kind names are part of the
// document format and must stay as they are.
#pragma once

#include <stdexcept>
#include <string>

namespace qvr {

// The general kind ("Exception"): curve checks, the certificate-reading wrapper, anything that is
// not one of the more specific kinds below.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : Exception("Exception", message) {}

    const std::string& KindName() const noexcept { return kind_; }
    std::string Message() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

    // Adds where the failure happened (which boat, which value) after the message, for a
    // handler that knows it and raises the same error again; the kind stays.
    void Amend(const std::string& addition) { message_ += addition; }

protected:
    Exception(std::string kind, const std::string& message)
        : std::runtime_error(message), kind_(std::move(kind)), message_(message) {}

private:
    std::string kind_;
    std::string message_;
};

// The scoring module's own domain errors ("Invalid index", "No Solution", ...).
class EQVRException : public Exception {
public:
    explicit EQVRException(const std::string& message) : Exception("EQVRException", message) {}
};

// Text that does not read as a number, an integer or a date.
class EConvertError : public Exception {
public:
    explicit EConvertError(const std::string& message) : Exception("EConvertError", message) {}
};

// Floating-point faults that the engine treats as errors rather than letting an infinity or a
// not-a-number value travel on into results.
class EMathError : public Exception {
protected:
    using Exception::Exception;
};

class EZeroDivide : public EMathError {
public:
    EZeroDivide() : EMathError("EZeroDivide", "Floating point division by zero") {}
};

class EInvalidOp : public EMathError {
public:
    explicit EInvalidOp(const std::string& message = "Invalid floating point operation")
        : EMathError("EInvalidOp", message) {}
};

class EOverflow : public EMathError {
public:
    EOverflow() : EMathError("EOverflow", "Floating point overflow") {}
};

// "kind: message", the form in which a failure is shown to the user and stored in race documents.
std::string DescribeError(const std::exception& e);

}  // namespace qvr
