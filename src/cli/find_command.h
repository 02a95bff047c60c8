// quarrion-cli find: the layout finder from the command line.
#pragma once

#include <QStringList>

struct FindCommandInput {
    QStringList positional;  // the command's files: SOURCE
    bool bigEndian = false;
    bool json = false;
    bool explain = false;  // --explain: each listed candidate's score card
    bool rangeSet = false;
    QString rangeStartText;  // --range START END
    QString rangeEndText;
    bool topSet = false;
    QString topText;
};

// Runs the scan and prints the table (or the JSON object) on standard
// output. Exit codes: 0 done, 2 wrong usage (also a range outside the file),
// 3 the source cannot be opened or read.
int runFindCommand(const FindCommandInput &input);
