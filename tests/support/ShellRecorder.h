#pragma once

// What this process asks the desktop's shell to do, recorded instead of carried out: every request
// counts as handed on. With StartPrograms, programs are recorded and really started (addresses and
// folders are still only recorded). The recorder takes the handler's place for its lifetime and then
// gives it back.

#include "common/platform/shell/Shell.h"

#include <QList>
#include <QProcess>
#include <utility>

class ShellRecorder
{
public:
    enum Programs { RecordPrograms, StartPrograms };

    explicit ShellRecorder(Programs programs = RecordPrograms)
    {
        m_previous = platform::SetShellHandler([this, programs](const platform::ShellRequest &request) {
            m_requests.append(request);
            if (programs == StartPrograms && request.kind == platform::ShellRequest::StartProgram)
                return QProcess::startDetached(request.target, request.arguments);
            return true;
        });
    }
    ~ShellRecorder() { platform::SetShellHandler(std::move(m_previous)); }
    ShellRecorder(const ShellRecorder &) = delete;
    ShellRecorder &operator=(const ShellRecorder &) = delete;

    void clear() { m_requests.clear(); }

    // The requests so far, oldest first.
    qsizetype size() const { return m_requests.size(); }
    bool isEmpty() const { return m_requests.isEmpty(); }
    const platform::ShellRequest &operator[](qsizetype i) const { return m_requests.at(i); }

private:
    QList<platform::ShellRequest> m_requests;
    platform::ShellHandler m_previous;
};
