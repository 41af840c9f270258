/*
 * Runs an external program synchronously through QProcess and turns the outcome into a
 * TXToolResult: what it wrote to stdout goes in Output, and a one-line reason goes in Error when
 * it fails. Failing to start, overrunning the timeout (the process is then killed), crashing and
 * exiting non-zero each give their own message. Two helpers flatten stderr to one line and rebuild
 * the command text for those messages.
 */
#include "XToolRun.h"

#include <QProcess>
#include <QStringList>

namespace vx {

namespace {

// Trims surrounding whitespace and joins the remaining lines with "; ", e.g. "a\nb\n" becomes "a;
// b".
std::string OneLine(QByteArray text) {
    text = text.trimmed();
    text.replace('\n', "; ");
    return text.toStdString();
}

std::string CommandText(const std::string& program, const std::vector<std::string>& args) {
    std::string text = program;
    for (const std::string& a : args) text += " " + a;
    return text;
}

}  // namespace

TXToolResult RunTool(const std::string& program, const std::vector<std::string>& args, int timeoutMs) {
    TXToolResult result;
    QStringList arguments;
    for (const std::string& a : args) arguments << QString::fromStdString(a);
    QProcess process;
    process.setProgram(QString::fromStdString(program));
    process.setArguments(arguments);
    // A tool that reads stdin gets end of file at once instead of blocking until the timeout.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(timeoutMs)) {
        result.Error = program + " could not be started: " + process.errorString().toStdString();
        return result;
    }
    // The timeout applies to starting and to finishing separately, so the whole wait can reach
    // twice timeoutMs.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        // Whole seconds, rounded down: 2500 ms reads "2 s".
        result.Error =
            CommandText(program, args) + " did not finish within " + std::to_string(timeoutMs / 1000) + " s";
        return result;
    }
    result.Output = process.readAllStandardOutput().toStdString();
    const std::string err = OneLine(process.readAllStandardError());
    // A crash is checked before the exit code, since the exit code means nothing after an abnormal
    // exit.
    if (process.exitStatus() != QProcess::NormalExit) {
        result.Error = CommandText(program, args) + " crashed" + (err.empty() ? "" : ": " + err);
    } else if (process.exitCode() != 0) {
        result.Error = CommandText(program, args) + " failed (exit code " +
                       std::to_string(process.exitCode()) + ")" + (err.empty() ? "" : ": " + err);
    }
    return result;
}

}  // namespace vx
