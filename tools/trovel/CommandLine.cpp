/*
 * Parses trovel.exe's argument list into a TrovelCommand and turns a run's values and the
 * library's status codes into option text, names, exit codes and a progress line. ParseCommandLine
 * never throws: it returns Kind::Error with a message, or the untouched default command, which is
 * Help, and the caller acts on kind. ProgressOf is meant to be called again and again with its own
 * last result, and ProgressLine renders that result at a fixed width. The functions share no
 * state; the only globals are the version and usage texts.
 */
#include "CommandLine.h"

#include "TrovelLib.h"

#include <cstdio>
#include <cstdlib>

#ifndef TROVEL_VERSION
// Fallback when the build defines no TROVEL_VERSION, so kVersion always carries a version part.
#define TROVEL_VERSION "0.0.0"
#endif

// Literal concatenation at compile time, e.g. "trovel 0.0.0\n" with the fallback.
const char kVersion[] = "trovel " TROVEL_VERSION "\n";

const char kUsage[] =
    "trovel - collects the diagnostic files of this workstation and sends them to support\n"
    "\n"
    "usage:\n"
    "  trovel run [-p PRODUCT] [-c CUSTOMER] [-r REGION] [-s SUBJECT] [-d DESCRIPTION]\n"
    "  trovel status RUNID\n"
    "  trovel check\n"
    "  trovel check-package PACKAGE [PROGRAM_FOLDER]\n"
    "  trovel send ARCHIVE\n"
    "  trovel --help | --version\n"
    "\n"
    "All commands work in the current folder: start them in the program folder\n"
    "(C:\\Velmora\\Corvida on a report workstation).\n"
    "\n"
    "run     Starts an unattended collection with the definitions of the current folder\n"
    "        (.\\Directory.ini and the definitions folder it names) and waits until it\n"
    "        has ended. On a console one line shows the stage and percentage; when the\n"
    "        output is redirected every status change is printed on a line of its own.\n"
    "        The closing summary follows. Without definitions nothing is started and\n"
    "        nothing is written.\n"
    "          -p PRODUCT      product named in the description file\n"
    "          -c CUSTOMER     names the archive and collection folder instead of the\n"
    "                          configured machine id\n"
    "          -r REGION       region in the description file (else the configured one)\n"
    "          -s SUBJECT      subject line of the description file\n"
    "          -d DESCRIPTION  problem description of the description file\n"
    "        Values may not contain a double quote; in the values of -p, -c and -r\n"
    "        blanks and / \\ | ? : ' < > * ~ ` ^ % & become _.\n"
    "status  Prints the status and text of run RUNID (the number 'run' printed).\n"
    "check   Tells whether a collection can work here, one line per check, without\n"
    "        collecting or uploading anything: definitions and configuration, each\n"
    "        selected package, the report file among what is collected (on a report\n"
    "        workstation), and the FTP server: it answers, accepts the anonymous login\n"
    "        and has the target folder.\n"
    "check-package  Tells whether the collector package file PACKAGE collects the\n"
    "        report Data\\Corvidadata.ini of PROGRAM_FOLDER (default: the current\n"
    "        folder): the rule Submit and the set-up apply before anything is sent or\n"
    "        installed.\n"
    "\n"
    "exit codes:\n"
    "  run:    0 completed and uploaded (or no upload configured)\n"
    "          1 failed, or the upload failed (the archive then stays in the local\n"
    "            directory)\n"
    "          2 not started: no definitions here, a run of this minute is still in\n"
    "            progress, or wrong arguments\n"
    "  status: 0 completed, 1 failed or completed with a failed upload, 2 still working,\n"
    "          3 no such run\n"
    "  check:  0 every check passed, 1 a check failed\n"
    "  check-package: 0 the package collects the report, 1 it does not\n"
    "  send:   0 sent, 1 the upload failed (the archive stays), 2 no such archive,\n"
    "          no definitions or configuration here, or wrong arguments\n"
    "  any:    2 wrong arguments\n"
    "\n"
    "Log: every step of a run is appended to TrovelLog.txt in the current folder\n"
    "(C:\\Velmora\\Corvida\\TrovelLog.txt on a report workstation).\n"
    "\n"
    "example:\n"
    "  cd /d C:\\Velmora\\Corvida\n"
    "  trovel check\n"
    "  trovel run -c \"ACME Print\" -s \"Weekly check\"\n";

namespace {

// Only kind and error are set; every other field keeps its default from TrovelCommand.
TrovelCommand Error(const std::string& text)
{
    TrovelCommand command;
    command.kind = TrovelCommand::Kind::Error;
    command.error = text;
    return command;
}

}  // namespace

TrovelCommand ParseCommandLine(const std::vector<std::string>& args)
{
    // kind starts as Help, so each early return of this unchanged command shows the usage.
    TrovelCommand command;
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "/?" || args[0] == "help")
        return command;
    if (args[0] == "--version" || args[0] == "-v") {
        // "--version" alone gives Version; any further argument turns it into an Error with a
        // message.
        command.kind = args.size() == 1 ? TrovelCommand::Kind::Version : TrovelCommand::Kind::Error;
        command.error = args.size() == 1 ? "" : "--version takes no arguments";
        return command;
    }
    if (args[0] == "check") {
        // Only "check --help" or "check -h" shows the usage; any other extra argument is an error
        // that names args[1].
        if (args.size() == 2 && (args[1] == "--help" || args[1] == "-h"))
            return command;
        if (args.size() != 1)
            return Error("check takes no arguments: " + args[1]);
        command.kind = TrovelCommand::Kind::Check;
        return command;
    }

    if (args[0] == "check-package") {
        // Needs the package and at most a program folder; an empty package is rejected, but an
        // empty folder argument is stored as empty and so means the current folder.
        if (args.size() < 2 || args.size() > 3 || args[1].empty())
            return Error("check-package needs a package file and may name a program folder");
        command.kind = TrovelCommand::Kind::CheckPackage;
        command.package = args[1];
        command.programFolder = args.size() == 3 ? args[2] : std::string();
        return command;
    }

    if (args[0] == "status") {
        if (args.size() != 2)
            return Error("status needs one run id");
        char* end = nullptr;
        // strtoul stops at the first non-digit, so requiring end at the terminator rejects "12a";
        // the empty check is needed because "" would parse as 0 with end already at the
        // terminator; "-1" wraps to a huge value and fails the upper bound.
        const unsigned long id = std::strtoul(args[1].c_str(), &end, 10);
        if (args[1].empty() || *end != '\0' || id > 235959)
            return Error("not a run id: " + args[1]);
        command.kind = TrovelCommand::Kind::Status;
        command.runId = id;
        return command;
    }

    if (args[0] == "send") {
        if (args.size() == 2 && (args[1] == "--help" || args[1] == "-h"))
            return command;
        if (args.size() != 2 || args[1].empty())
            return Error("send needs one archive");
        command.kind = TrovelCommand::Kind::Send;
        command.archive = args[1];
        return command;
    }

    // Every command other than run has returned by now, so any other word is unknown.
    if (args[0] != "run")
        return Error("unknown command: " + args[0]);
    command.kind = TrovelCommand::Kind::Run;
    // Options may come in any order; a repeated flag overwrites its earlier value.
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& flag = args[i];
        // A help flag anywhere after run wins, even after valid options.
        if (flag == "--help" || flag == "-h") {
            command.kind = TrovelCommand::Kind::Help;
            return command;
        }
        std::string* target = nullptr;
        if (flag == "-p")
            target = &command.product;
        else if (flag == "-c")
            target = &command.customer;
        else if (flag == "-r")
            target = &command.region;
        else if (flag == "-s")
            target = &command.subject;
        else if (flag == "-d")
            target = &command.description;
        else
            return Error("unknown option: " + flag);
        // A flag given as the last argument has no value and is an error.
        if (i + 1 >= args.size())
            return Error(flag + " needs a value");
        *target = args[++i];
        // The value is stored before this check; a double quote is refused because BuildOptionText
        // wraps each value in double quotes.
        if (target->find('"') != std::string::npos)
            return Error("a value may not contain a double quote: " + *target);
    }
    return command;
}

std::string BuildOptionText(const TrovelCommand& command)
{
    std::string options;
    // Only -p, -c and -r go into the option text; subject and description are not part of it.
    const struct {
        const char* key;
        const std::string* value;
    } given[] = {{"-p", &command.product}, {"-c", &command.customer}, {"-r", &command.region}};
    for (const auto& option : given) {
        if (option.value->empty())
            continue;
        if (!options.empty())
            options += " ";
        // E.g. product "Aldera 800" and region "EU" give -p "Aldera 800" -r "EU", with -c skipped
        // when customer is empty.
        options += std::string(option.key) + " \"" + *option.value + "\"";
    }
    return options;
}

const char* StatusName(int code)
{
    switch (code) {
    case TROVEL_STATUS_WORKING:
        return "WORKING";
    case TROVEL_STATUS_COMPLETED:
        return "COMPLETE";
    case TROVEL_STATUS_FAILED:
        return "FAIL";
    default:
        return "NO ENTRY";
    }
}

int RunExitCode(int status, const std::string& text)
{
    // The search for "failed" is case-sensitive, so a completed run whose text holds "failed"
    // (such as a failed upload) exits with 1.
    return status == TROVEL_STATUS_COMPLETED && text.find("failed") == std::string::npos ? 0 : 1;
}

std::string NoEntryLine(unsigned long runId)
{
    char id[16];
    // Zero-pads to six digits, so 93015 prints as "093015"; 16 bytes hold any unsigned long.
    std::snprintf(id, sizeof(id), "%06lu", runId);
    return std::string("[NO ENTRY] run ") + id + " has no entry in the status file";
}

RunProgress ProgressOf(int status, const std::string& text, const RunProgress& previous)
{
    // Completed means done at 100 whatever the text; failed keeps the previous percentage so the
    // line shows where the run stopped.
    if (status == TROVEL_STATUS_COMPLETED)
        return {"done", 100};
    if (status == TROVEL_STATUS_FAILED)
        return {"failed", previous.percent};
    // Any other code keeps the last known progress, or starts at "starting" 0 on the first call.
    if (status != TROVEL_STATUS_WORKING)
        return previous.stage.empty() ? RunProgress{"starting", 0} : previous;
    // The texts the run driver reports at each step, with the percentages it gives them.
    static const struct {
        const char* text;
        const char* stage;
        int percent;
    } steps[] = {
        {"Running...", "gathering", 20},
        {"Zip Files", "packing", 80},
        {"Send files to FTP server.", "sending", 90},
        {"Completed.", "done", 95},
    };
    // Texts must match exactly, case included; a partial or changed text falls through.
    for (const auto& step : steps) {
        if (text == step.text)
            return {step.stage, step.percent};
    }
    if (text.empty() && previous.stage.empty())
        return {"starting", 0};
    // A working run with an unknown text keeps the previous stage, so the line does not jump back.
    return previous.stage.empty() ? RunProgress{"starting", 0} : previous;
}

std::string ProgressLine(const RunProgress& progress, const std::string& text, size_t width)
{
    char head[32];
    // Stage left-aligned in 9 columns and percentage in 3, e.g. "gathering  20%  "; snprintf cuts
    // anything past 31 characters.
    std::snprintf(head, sizeof(head), "%-9s %3d%%  ", progress.stage.c_str(), progress.percent);
    std::string line = head + text;
    // Over-long lines end in "...": width 20 and a 28-character line give 17 characters plus
    // "..."; a width of 3 or less cuts without dots.
    if (line.size() > width)
        line = line.substr(0, width > 3 ? width - 3 : width) + (width > 3 ? "..." : "");
    // Pads with blanks up to width so a shorter line fully overwrites a longer one on the same
    // console line.
    line.resize(width, ' ');
    return line;
}
