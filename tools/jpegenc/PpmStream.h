#pragma once

#include "launcher/screenshot/jpeg/JpegPicture.h"

#include <QFile>
#include <QString>
#include <vector>

namespace jpegenc {

// The pixels of a binary PPM (P6) file read row by row, for the plain form alone: "P6", width,
// height and a maxval of 255 separated by whitespace without comments, one whitespace character,
// then the rows of red, green and blue bytes. Qt's reader gives the same pixels for such files; it
// is left every other form, and pictures larger than it takes (it refuses those).
class PpmStream final : public launcher::jpeg::PictureSource
{
public:
    // Reads the header of a file open for reading at its start.
    explicit PpmStream(QFile &file);

    // Whether the file has the plain form and holds all its rows; the rows are read from it then.
    bool isPlain() const { return m_plain; }

    int width() const override { return m_width; }
    int height() const override { return m_height; }
    bool ReadRows(uint32_t *to, qsizetype stride, int count) override;

    // Why ReadRows failed.
    QString problem() const { return m_problem; }

private:
    bool ReadHeader();

    QFile &m_file;
    bool m_plain = false;
    int m_width = 0;
    int m_height = 0;
    std::vector<uchar> m_bytes;
    QString m_problem;
};

} // namespace jpegenc
