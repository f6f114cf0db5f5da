/*
 * Checks how an Invoke reads its arguments and how it delivers its one answer. A table of JSON
 * payloads goes through run_helper, which picks an argument reader by name, and outcome, which
 * turns the typed result into JSON so that values and error texts compare in one way. The answer
 * tests give make_call a RecordingResolver and keep their own shared_ptr to it, so the reply texts
 * can still be read after the call was moved or destroyed. Where no answer is looked at, the
 * resolver is null.
 */
#include <gtest/gtest.h>

#include "recording_resolver.hpp"

namespace deskview {
namespace {

using testing::RecordingResolver;
using testing::make_call;


// Folds a reader's result into one object: {"error": text} or {"value": v}. The requires test
// picks out, at compile time, a T that has has_value(), as an optional does, and maps its empty
// state to null. An absent optional and a JSON null that arg_json gives back therefore look the
// same in the table.
template <class T>
Json outcome(const std::expected<T, std::string>& result) {
    // The error has to be ruled out first, since going through -> on an expected that holds an
    // error is undefined.
    if (!result) return Json{{"error", result.error()}};
    if constexpr (requires { result->has_value(); }) {
        if (!result->has_value()) return Json{{"value", nullptr}};
        // The first star opens the expected, the second the optional inside it.
        return Json{{"value", **result}};
    } else {
        return Json{{"value", *result}};
    }
}

// One row of the argument table. Both JSON texts are parsed before use, so their spacing does not
// matter, and helper has to be a name that run_helper knows.
struct ArgCase {
    const char* payload;  // JSON text
    const char* helper;
    const char* key;
    const char* expected;  // JSON text of the outcome
};

// The readers return different types, so each branch passes through outcome to reach a common one.
// An unknown name gives an error text that no row expects, so a misspelt helper fails its row
// instead of passing unseen.
Json run_helper(const Invoke& call, std::string_view helper, std::string_view key) {
    if (helper == "string") return outcome(call.arg_string(key));
    if (helper == "opt_string") return outcome(call.arg_opt_string(key));
    if (helper == "number") return outcome(call.arg_number(key));
    if (helper == "opt_number") return outcome(call.arg_opt_number(key));
    if (helper == "u64") return outcome(call.arg_u64(key));
    if (helper == "opt_u64") return outcome(call.arg_opt_u64(key));
    if (helper == "bool") return outcome(call.arg_bool(key));
    if (helper == "json") return outcome(call.arg_json(key));
    return Json{{"error", "no such helper"}};
}

// A JSON null counts as a missing argument for a required string and as an absent one for the
// optional readers, while arg_json hands the null over as a value. Optional covers absence only: a
// present value of the wrong type is still an error.
TEST(InvokeArguments, GiveTheValueOrAnErrorNamingTheKeyAndTheCommand) {
    // The u64 rows accept integer literals only. 4.0 and 1e3 are whole numbers but are written as
    // floating point, so they are refused like 1.5. 18446744073709551615 is the largest 64-bit
    // value and has to come through exactly; a detour through double would round it up to 2^64.
    const ArgCase cases[] = {
        {R"({"text":"hi"})", "string", "text", R"({"value":"hi"})"},
        {R"({"text":""})", "string", "text", R"({"value":""})"},
        {R"({})", "string", "text", R"({"error":"command cmd_x: missing argument text"})"},
        {R"({"text":null})", "string", "text", R"({"error":"command cmd_x: missing argument text"})"},
        {R"({"text":5})", "string", "text", R"({"error":"command cmd_x: argument text must be a string"})"},
        {R"({})", "opt_string", "lang", R"({"value":null})"},
        {R"({"lang":null})", "opt_string", "lang", R"({"value":null})"},
        {R"({"lang":"fa"})", "opt_string", "lang", R"({"value":"fa"})"},
        {R"({"lang":["fa"]})", "opt_string", "lang", R"({"error":"command cmd_x: argument lang must be a string"})"},
        {R"({"rate":-1.5})", "number", "rate", R"({"value":-1.5})"},
        {R"({"rate":"1"})", "number", "rate", R"({"error":"command cmd_x: argument rate must be a number"})"},
        {R"({})", "opt_number", "rate", R"({"value":null})"},
        {R"({"rate":true})", "opt_number", "rate", R"({"error":"command cmd_x: argument rate must be a number"})"},
        {R"({"total":18446744073709551615})", "u64", "total", R"({"value":18446744073709551615})"},
        {R"({"total":4.0})", "u64", "total", R"({"error":"command cmd_x: argument total must be an unsigned integer"})"},
        {R"({"total":1e3})", "u64", "total", R"({"error":"command cmd_x: argument total must be an unsigned integer"})"},
        {R"({"total":1e3})", "opt_u64", "total", R"({"error":"command cmd_x: argument total must be an unsigned integer"})"},
        {R"({"total":0})", "u64", "total", R"({"value":0})"},
        {R"({"total":-1})", "u64", "total", R"({"error":"command cmd_x: argument total must be an unsigned integer"})"},
        {R"({"total":1.5})", "u64", "total", R"({"error":"command cmd_x: argument total must be an unsigned integer"})"},
        {R"({"total":1e30})", "u64", "total", R"({"error":"command cmd_x: argument total must be an unsigned integer"})"},
        {R"({"total":"7"})", "u64", "total", R"({"error":"command cmd_x: argument total must be an unsigned integer"})"},
        {R"({})", "u64", "total", R"({"error":"command cmd_x: missing argument total"})"},
        {R"({"total":null})", "opt_u64", "total", R"({"value":null})"},
        {R"({"total":-2})", "opt_u64", "total", R"({"error":"command cmd_x: argument total must be an unsigned integer"})"},
        {R"({"on":false})", "bool", "on", R"({"value":false})"},
        {R"({"on":0})", "bool", "on", R"({"error":"command cmd_x: argument on must be a boolean"})"},
        {R"({"v":null})", "json", "v", R"({"value":null})"},
        {R"({"v":{"a":[1]}})", "json", "v", R"({"value":{"a":[1]}})"},
        {R"({})", "json", "v", R"({"error":"command cmd_x: missing argument v"})"},
        // A payload that is no object has no keys.
        {R"("text")", "string", "text", R"({"error":"command cmd_x: missing argument text"})"},
        {R"([1,2])", "json", "0", R"({"error":"command cmd_x: missing argument 0"})"},
        {R"(null)", "opt_string", "lang", R"({"value":null})"},
    };
    for (const ArgCase& c : cases) {
        // Reading arguments needs neither an app nor a resolver. The call also ends each pass
        // unanswered, so dropping one has to work with a null resolver.
        Invoke call = make_call(nullptr, "cmd_x", Json::parse(c.payload), nullptr);
        EXPECT_EQ(run_helper(call, c.helper, c.key), Json::parse(c.expected)) << c.payload << " " << c.helper << " " << c.key;
    }
}

// The type of the payload decides the kind of call, and the accessor for the other kind gives an
// empty value instead of failing.
TEST(InvokeArguments, ARawPayloadHasBytesAndNoJsonArguments) {
    Invoke call = make_call(nullptr, "upload", Bytes{1, 2, 255}, nullptr);
    EXPECT_TRUE(call.is_raw());
    EXPECT_EQ(call.bytes(), (Bytes{1, 2, 255}));
    // Code that looks only at json() cannot tell raw bytes from a JSON payload of null; is_raw()
    // makes the difference.
    EXPECT_TRUE(call.json().is_null());
    // Every argument, optional ones included, fails on raw bytes.
    const char* raw_error = "command upload: argument data cannot be taken from a raw payload";
    EXPECT_EQ(call.arg_string("data").error(), raw_error);
    // Were this an empty optional, a handler would take a binary upload for a call that left its
    // options out.
    EXPECT_EQ(call.arg_opt_string("data").error(), raw_error);
    EXPECT_EQ(call.arg_opt_number("data").error(), raw_error);
    EXPECT_EQ(call.arg_opt_u64("data").error(), raw_error);

    Invoke json_call = make_call(nullptr, "upload", Json{{"data", "x"}}, nullptr);
    EXPECT_FALSE(json_call.is_raw());
    EXPECT_TRUE(json_call.bytes().empty());
}

// Replies are compared as text, so key order and number format count: {"b":1,"a":2} has to keep
// the order in which the keys were given. In the last row the reject wins, and the later resolve
// and reject add no reply.
TEST(InvokeAnswers, TheFirstAnswerIsTheOneDelivered) {
    struct Case {
        // Takes the call by reference, so that the loop still owns it and can ask answered()
        // afterwards.
        std::function<void(Invoke&)> answer;
        const char* reply;
    };
    const Case cases[] = {
        {[](Invoke& c) { c.resolve(nullptr); }, R"({"ok":true,"value":null})"},
        {[](Invoke& c) { c.resolve(true); }, R"({"ok":true,"value":true})"},
        {[](Invoke& c) { c.resolve(2.5); }, R"({"ok":true,"value":2.5})"},
        {[](Invoke& c) { c.resolve("text"); }, R"({"ok":true,"value":"text"})"},
        {[](Invoke& c) { c.resolve(Json{{"b", 1}, {"a", 2}}); }, R"({"ok":true,"value":{"b":1,"a":2}})"},
        {[](Invoke& c) { c.reject("busy"); }, R"({"ok":false,"error":"busy"})"},
        {[](Invoke& c) {
             c.reject("first");
             c.resolve(1);
             c.reject("third");
         },
         R"({"ok":false,"error":"first"})"},
    };
    for (const Case& c : cases) {
        auto resolver = std::make_shared<RecordingResolver>();
        Invoke call = make_call(nullptr, "cmd", Json::object(), resolver);
        EXPECT_FALSE(call.answered());
        c.answer(call);
        EXPECT_TRUE(call.answered());
        // Nothing waits here, so the reply has to be delivered before resolve or reject returns.
        // The assertion stops the test on a wrong count, because the next line reads element 0.
        ASSERT_EQ(resolver->replies().size(), 1u) << c.reply;
        EXPECT_EQ(resolver->replies()[0], c.reply);
    }
}

// The byte 0xFF occurs nowhere in valid UTF-8; it becomes U+FFFD, the bytes EF BF BD. The space
// after each escape matters too: without it the b of "byte" would be read as one more hex digit.
TEST(InvokeAnswers, InvalidUtf8InAnAnswerIsReplacedNotThrown) {
    auto resolver = std::make_shared<RecordingResolver>();
    Invoke call = make_call(nullptr, "cmd", Json::object(), resolver);
    call.reject(std::string("bad \xff byte"));
    EXPECT_EQ(resolver->reply()["error"], "bad \xEF\xBF\xBD byte");
}

TEST(InvokeAnswers, AMovedCallAnswersFromAnotherThreadOnce) {
    auto resolver = std::make_shared<RecordingResolver>();
    Invoke call = make_call(nullptr, "cmd", Json::object(), resolver);
    // The closure is itself moved into the thread's storage, so emptied calls are destroyed along
    // the way. Each has to stay silent: reply() gives null for two replies, and the comparison
    // below would fail.
    std::thread worker([moved = std::move(call)]() mutable { moved.resolve("from worker"); });
    worker.join();
    EXPECT_EQ(resolver->reply(), Json::parse(R"({"ok":true,"value":"from worker"})"));
}

// A call that ends unanswered rejects itself with a text naming its command, so its caller is not
// left waiting. The inner block ends the calls' lives; the resolvers outlive it and show what the
// destructors delivered.
TEST(InvokeAnswers, ACallDroppedUnansweredIsRejectedOnceAndAMovedOneNotAtAll) {
    auto dropped = std::make_shared<RecordingResolver>();
    auto answered = std::make_shared<RecordingResolver>();
    auto moved_from = std::make_shared<RecordingResolver>();
    auto replaced = std::make_shared<RecordingResolver>();
    {
        Invoke lost = make_call(nullptr, "app_task", Json::object(), dropped);
        Invoke done = make_call(nullptr, "app_sync", Json::object(), answered);
        done.resolve(1);
        Invoke source = make_call(nullptr, "app_moved", Json::object(), moved_from);
        Invoke target = std::move(source);
        target.resolve("kept");
        // Assigning over an unanswered call drops it.
        Invoke overwritten = make_call(nullptr, "app_over", Json::object(), replaced);
        // The old call has to be rejected through its own resolver before the new state replaces
        // it. The text names app_over, not app_other.
        overwritten = make_call(nullptr, "app_other", Json::object(), nullptr);
        // Checked inside the block, because the rejection has to come with the assignment and not
        // at the end of the scope.
        EXPECT_EQ(replaced->reply(), Json::parse(R"({"ok":false,"error":"Command app_over ended without an answer"})"));
    }
    EXPECT_EQ(dropped->replies(), (std::vector<std::string>{R"({"ok":false,"error":"Command app_task ended without an answer"})"}));
    EXPECT_EQ(answered->replies(), (std::vector<std::string>{R"({"ok":true,"value":1})"}));
    EXPECT_EQ(moved_from->replies(), (std::vector<std::string>{R"({"ok":true,"value":"kept"})"}));
    // Still one: destroying the variable later must not answer for app_over again.
    EXPECT_EQ(replaced->replies().size(), 1u);
}

}  // namespace
}  // namespace deskview
