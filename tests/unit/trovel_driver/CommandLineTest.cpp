// The command line of trovel.exe and what it hands to the library.
#include <gtest/gtest.h>

#include "Collector.h"
#include "CommandLine.h"

namespace {

using Kind = TrovelCommand::Kind;

TEST(TrovelCommandLine, AcceptsRunAndStatusAndRejectsTheRest)
{
    const struct {
        std::vector<std::string> args;
        Kind kind;
    } cases[] = {
        {{}, Kind::Help},
        {{"--help"}, Kind::Help},
        {{"run", "--help"}, Kind::Help},
        {{"run"}, Kind::Run},
        {{"run", "-p", "Aldera 800", "-c", "ACME Print/Shop", "-r", "EMEA", "-s", "S", "-d", "D"}, Kind::Run},
        {{"status", "93015"}, Kind::Status},
        {{"status"}, Kind::Error},
        {{"status", "12ab"}, Kind::Error},
        {{"status", "240000"}, Kind::Error},
        {{"run", "-x", "1"}, Kind::Error},
        {{"run", "-c"}, Kind::Error},
        {{"run", "-c", "say \"hi\""}, Kind::Error},
        {{"upload"}, Kind::Error},
        {{"check-package", "Package_W.ini"}, Kind::CheckPackage},
        {{"check-package", "Package_W.ini", "C:\\Velmora\\Corvida"}, Kind::CheckPackage},
        {{"check-package"}, Kind::Error},
        {{"check-package", "a.ini", "C:\\", "extra"}, Kind::Error},
    };
    for (const auto& c : cases) {
        const TrovelCommand command = ParseCommandLine(c.args);
        // The failing case is named by its first word and its argument count.
        EXPECT_EQ(command.kind, c.kind) << (c.args.empty() ? "" : c.args[0]) << " " << c.args.size();
        EXPECT_EQ(command.kind == Kind::Error, !command.error.empty());
    }
    // A leading zero is accepted and dropped from the numeric id, so "093015" reads as 93015.
    EXPECT_EQ(ParseCommandLine({"status", "093015"}).runId, 93015u);
    // The second argument of check-package becomes the program folder.
    const TrovelCommand check = ParseCommandLine({"check-package", "P.ini", "C:\\Program"});
    EXPECT_EQ(check.package, "P.ini");
    EXPECT_EQ(check.programFolder, "C:\\Program");
}

TEST(TrovelCommandLine, OptionTextReadsBackThroughTheLibraryParser)
{
    // The description holds an option-like "-p x". It must stay out of the option text, or the
    // library parser could read it as the product.
    const TrovelCommand command =
        ParseCommandLine({"run", "-c", "ACME Print/Shop", "-p", "Aldera 800", "-s", "Weekly", "-d", "Jams -p x"});
    // Only -p and -c reach the option text, quoted, with the product first whatever the
    // command-line order.
    const std::string options = BuildOptionText(command);
    EXPECT_EQ(options, "-p \"Aldera 800\" -c \"ACME Print/Shop\"");  // subject and description go as arguments
    // The library parser makes the quoted values safe for a file name: blanks and the slash become
    // underscores.
    EXPECT_EQ(CTrovelCollector::GetOption(options, "-customer", "-c"), "ACME_Print_Shop");
    EXPECT_EQ(CTrovelCollector::GetOption(options, "-product", "-p"), "Aldera_800");
    EXPECT_EQ(command.subject, "Weekly");
    EXPECT_EQ(command.description, "Jams -p x");
    // A run without options hands over empty option text.
    EXPECT_EQ(BuildOptionText(ParseCommandLine({"run"})), "");
}

TEST(TrovelCommandLine, ExitCodeOfARun)
{
    // Exit code 0 needs both a first argument of 1 and the success summary. A failed summary, or
    // another first argument (2 or 0 here), gives 1.
    EXPECT_EQ(RunExitCode(1, "File Collection completed successfully:  Collected Packages: Logs."), 0);
    EXPECT_EQ(RunExitCode(1, "File Collection failed!  Collected Packages: Logs."), 1);
    EXPECT_EQ(RunExitCode(2, "No packages are available."), 1);
    EXPECT_EQ(RunExitCode(0, ""), 1);
}

}  // namespace
