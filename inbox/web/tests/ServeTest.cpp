/*
 * Tests the command-line side of `inbox serve` without starting a server: parsing the listen
 * address, the options and their defaults, and the exit codes when the command ends before
 * serving.
 */
#include "Serve.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace inbox::web;

TEST(Serve, ListenAddresses)
{
    struct Case {
        const char* text;
        bool ok;
        const char* host;
        int port;
    };
    // A host that contains colons needs brackets, which are dropped from the host. A port must be
    // present, all digits and within 1 to 65535.
    const Case cases[] = {
        {"127.0.0.1:8080", true, "127.0.0.1", 8080},
        {"0.0.0.0:80", true, "0.0.0.0", 80},
        {"[::1]:9000", true, "::1", 9000},
        {"localhost:65535", true, "localhost", 65535},
        {"::1:9000", false, "", 0},        // IPv6 without brackets is ambiguous
        {"127.0.0.1", false, "", 0},
        {"127.0.0.1:", false, "", 0},
        {":8080", false, "", 0},
        {"127.0.0.1:0", false, "", 0},
        {"127.0.0.1:65536", false, "", 0},
        {"127.0.0.1:80x", false, "", 0},
        {"[::1:80", false, "", 0},
    };
    for (const Case& c : cases) {
        // On failure host must keep this sentinel value, so a rejected address never half-updates
        // the caller's values.
        std::string host = "unchanged";
        int port = -1;
        EXPECT_EQ(ParseListenAddress(c.text, host, port), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(host, c.host) << c.text;
            EXPECT_EQ(port, c.port) << c.text;
        } else {
            EXPECT_EQ(host, "unchanged") << c.text;
        }
    }
}

TEST(Serve, ArgumentsAndDefaults)
{
    ServeOptions options;
    std::string error;
    // With no arguments the options come out as the defaults.
    ASSERT_TRUE(ParseServeArguments({}, options, error));
    EXPECT_EQ(options.host, "127.0.0.1");  // loopback unless told otherwise
    EXPECT_EQ(options.port, 8080);
    EXPECT_EQ(options.store, "./inbox-store");

    // Both the "--name value" form and the "--name=value" form are accepted.
    ASSERT_TRUE(ParseServeArguments({"--listen", "127.0.0.5:8181", "--store=/srv/inbox"}, options, error));
    EXPECT_EQ(options.host, "127.0.0.5");
    EXPECT_EQ(options.port, 8181);
    EXPECT_EQ(options.store, "/srv/inbox");

    // A flag without a value, a bad address, an empty store and an unknown flag each fail; only
    // the bad address's message is checked for the ADDR:PORT form.
    EXPECT_FALSE(ParseServeArguments({"--listen"}, options, error));
    EXPECT_FALSE(ParseServeArguments({"--listen", "nowhere"}, options, error));
    EXPECT_NE(error.find("ADDR:PORT"), std::string::npos);
    EXPECT_FALSE(ParseServeArguments({"--store="}, options, error));
    EXPECT_FALSE(ParseServeArguments({"--verbose"}, options, error));
}

TEST(Serve, CommandEndsAtOnceOnHelpBadArgumentsOrNoStore)
{
    std::ostringstream out, err;
    // Exit code 0 for help with the usage on out, 2 for bad arguments, and 3 when the store cannot
    // be opened, with its path in the message.
    EXPECT_EQ(ServeCommand({"--help"}, out, err), 0);
    EXPECT_NE(out.str().find("usage: inbox serve"), std::string::npos);
    EXPECT_EQ(ServeCommand({"--listen", "8080"}, out, err), 2);
    EXPECT_EQ(ServeCommand({"--store", "/nonexistent/inbox-store"}, out, err), 3);
    EXPECT_NE(err.str().find("cannot open the store /nonexistent/inbox-store"), std::string::npos);
}
