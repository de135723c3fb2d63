// Prints where this program finds the resource named on its command line and where it writes.
#include "common/basic/ResourcePath.h"
#include "common/basic/WritableFolder.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    out << "resource=" << basic::ResourcePath(app.arguments().value(1)) << '\n'
        << "data=" << basic::WritableDataFolder() << '\n'
        << "pictures=" << basic::WritablePicturesFolder() << '\n';
    return 0;
}
