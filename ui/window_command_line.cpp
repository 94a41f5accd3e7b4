/*
 * Handles the command line in two passes that share one description of the options. The first runs
 * before the QApplication exists and acts only when a plain scan of argv finds a help or version
 * word; the second parses the line in full and yields the file, if one was given.
 */
#include "ui/window_command_line.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace cupolith {

namespace {

void Describe(QCommandLineParser& parser) {
    parser.setApplicationDescription(
        QStringLiteral("Designs architectural domes and writes them as POV-Ray include files.\n"
                       "FILE.DOM, when given, is opened as Load opens it: its values fill the\n"
                       "window, and the include file is written beside it."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE.DOM"), QStringLiteral("a parameter file to open"),
                                 QStringLiteral("[FILE.DOM]"));
}

bool AsksForHelpOrVersion(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        // Words after "--" are file names, so "-- --help" names a file and asks for no help.
        if (std::strcmp(argv[i], "--") == 0) return false;
        for (const char* word : {"-h", "--help", "-?", "--help-all", "-v", "--version"})
            if (std::strcmp(argv[i], word) == 0) return true;
    }
    return false;
}

}  // namespace

void AnswerHelpAndVersion(int argc, char** argv) {
    // Without such a word no core application is made here, as Qt allows one application object at
    // a time.
    if (!AsksForHelpOrVersion(argc, argv)) return;
    // A core application needs no display; process() prints and exits.
    QCoreApplication core(argc, argv);
    QCommandLineParser parser;
    Describe(parser);
    parser.process(core);
}

std::optional<QString> FileToOpen(const QApplication& application) {
    QCommandLineParser parser;
    Describe(parser);
    parser.process(application);
    const QStringList files = parser.positionalArguments();
    // An unknown option has already ended the program in process().
    if (files.size() > 1) {
        std::fputs("cupolith: give one parameter file to open, not several\n", stderr);
        std::exit(1);
    }
    if (files.isEmpty()) return std::nullopt;
    return files.front();
}

}  // namespace cupolith
