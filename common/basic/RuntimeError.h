#pragma once

#include <QString>

#include <exception>

namespace basic {

// Run-time error numbers, the familiar Basic ones where one fits.
enum ErrorNumber : int {
    ErrInvalidProcedureCall = 5,
    ErrOverflow = 6,
    ErrSubscriptOutOfRange = 9,
    ErrTypeMismatch = 13,
    ErrFileNotFound = 53,
    ErrFileAlreadyOpen = 55,
    ErrDeviceIo = 57,
    ErrFileAlreadyExists = 58,
    ErrPermissionDenied = 70,
    ErrPathFileAccess = 75,
    ErrPathNotFound = 76,
    ErrObjectRequired = 424,
};

// A run-time error: a number and a description, caught by the reporting procedure at its exit point.
class RuntimeError : public std::exception
{
public:
    RuntimeError(int number, QString description)
        : m_number(number), m_description(std::move(description)), m_what(m_description.toUtf8())
    {
    }

    int number() const { return m_number; }
    const QString &description() const { return m_description; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    int m_number = 0;
    QString m_description;
    QByteArray m_what;
};

// "Err - " + number + description, nothing between number and description.
QString ErrText(const RuntimeError &error);
// Step-numbered procedures: "Err - " + number + " at Line " + step + CR LF + description.
QString ErrTextAtLine(const RuntimeError &error, int step);

} // namespace basic
