#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "top_document.hpp"

namespace deskview::detail {
namespace {

// What the window hears, in the order it arrives: an announcement of a document's token, a commit,
// or a call carrying a token, with whether it counts as the top document's.
struct Step {
    enum { announce, commit, call } kind;
    std::string token;
    bool top = false;
};

TEST(TopDocument, OnlyTheDocumentAnnouncedLastSinceTheLastCommitIsTheTopOne) {
    const struct {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"nothing announced yet", {{Step::call, "a", false}, {Step::call, "", false}}},
        {"announced", {{Step::commit, ""}, {Step::announce, "a"}, {Step::call, "a", true}, {Step::call, "b", false}}},
        {"no token is never the top one", {{Step::announce, "a"}, {Step::call, "", false}}},
        // The old document's late call, from another process, after its successor was announced.
        {"replaced by an announcement",
         {{Step::announce, "a"}, {Step::commit, ""}, {Step::announce, "b"}, {Step::call, "a", false}, {Step::call, "b", true}}},
        // After a commit and before the new document's announcement, or when none comes, the old
        // one is no top document either.
        {"replaced by a commit", {{Step::announce, "a"}, {Step::commit, ""}, {Step::call, "a", false}}},
    };
    for (const auto& c : cases) {
        TopDocument top;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            if (step.kind == Step::announce) top.shown(step.token);
            else if (step.kind == Step::commit) top.committed();
            else EXPECT_EQ(top.is(step.token), step.top) << c.what << ", step " << i;
        }
    }
}

}  // namespace
}  // namespace deskview::detail
