// Writes the manual page talvenor(1) from the texts of talvenor --help.
#include "clihelp.h"

#include <QFile>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: talvenormanpage OUTPUT.1\n");
        return 2;
    }
    QFile page(QString::fromLocal8Bit(argv[1]));
    if (!page.open(QIODevice::WriteOnly | QIODevice::Truncate) || page.write(manualPageText().toUtf8()) < 0 ||
        !page.flush()) {
        std::fprintf(stderr, "talvenormanpage: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
