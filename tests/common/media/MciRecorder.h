#pragma once

// The command strings this process sends to the media control interface, recorded in order with
// their results, for as long as the recorder lives. The commands still run.

#include "common/media/Mci.h"

#include <QList>
#include <QStringList>

class MciRecorder
{
public:
    MciRecorder()
    {
        m_previous = media::SetMciCommandObserver(
            [this](const QString &command, media::MCIERROR result, const QString &) {
                m_commands << command;
                m_results << result;
            });
    }
    ~MciRecorder() { media::SetMciCommandObserver(std::move(m_previous)); }
    MciRecorder(const MciRecorder &) = delete;
    MciRecorder &operator=(const MciRecorder &) = delete;

    const QStringList &commands() const { return m_commands; }
    const QList<media::MCIERROR> &results() const { return m_results; }
    // The result of the first command that starts with this text, or -1 when none was sent.
    long long resultOf(const QString &start) const
    {
        for (qsizetype i = 0; i < m_commands.size(); ++i) {
            if (m_commands.at(i).startsWith(start))
                return m_results.at(i);
        }
        return -1;
    }
    void clear()
    {
        m_commands.clear();
        m_results.clear();
    }

private:
    QStringList m_commands;
    QList<media::MCIERROR> m_results;
    media::MciCommandObserver m_previous;
};
