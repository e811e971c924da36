#pragma once

#include <QString>

// Where the assessor works and in what post, printed on every document beside a line for the
// signature. Not part of an assessment file: the window remembers it for the user, the command
// line takes it as options. An empty part leaves a blank line for a pen.
struct AssessorPost
{
    QString organisation;
    QString position;
};
