// Representation types and objects, asked for as the host asks: through the base.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "OVRAHostTesting.h"
#include "OVRARepresentation.h"
#include "TestSupport.h"

namespace {

using ovratest::HostDocument;

// Checks how a document answers a host that asks which representation types it handles and then
// asks for the objects. The list tests fill a set, call one of three getters and compare the
// resulting names in order. The object tests put FakeLoader in place of the host's library lookup,
// which shows what the document asks for and lets the test choose the answer. Ask passes a pointer
// that is already set, so a getter that writes null can be told from one that writes nothing. The
// last test installs no replacement and expects the lookup's failure to come through.
OVRARepTypes SetOf(const std::vector<std::string>& names) {
  OVRARepTypes types;
  for (const std::string& name : names) types.Add(OVRARepType(name.c_str()));
  return types;
}

// Keeps the order in which the set lists its types; the expected lists depend on that order.
std::vector<std::string> NamesOf(const OVRARepTypes& types) {
  std::vector<std::string> names;
  for (const OVRARepType& type : types.GetTypes()) names.push_back(type.GetName());
  return names;
}

// --- Type lists ----------------------------------------------------------

enum class List { SupportedExport, SupportedImport, PreferredExport };

struct ListCase {
  const char* name;
  List list;
  std::vector<std::string> before;   // the caller's set on entry
  std::vector<std::string> offered;  // import only
  std::vector<std::string> after;
};

class TypeLists : public ::testing::TestWithParam<ListCase> {};

TEST_P(TypeLists, AddInFixedOrderAfterWhatTheSetHeld) {
  const ListCase& c = GetParam();
  HostDocument doc;
  OVRADocument* host = doc.get();
  OVRARepTypes types = SetOf(c.before);
  OVRARepTypes offered = SetOf(c.offered);
  // Starts as a failure, so a list kind without a case in the switch cannot pass.
  OVRAResult result = OVRA_FAILURE;
  switch (c.list) {
    case List::SupportedExport: result = host->GetSupportedExportRepTypes(types); break;
    case List::SupportedImport: result = host->GetSupportedImportRepTypes(offered, types); break;
    case List::PreferredExport: result = host->GetPreferredExportRepTypes(types); break;
  }
  EXPECT_EQ(result, OVRA_SUCCESS);
  EXPECT_EQ(NamesOf(types), c.after);
  EXPECT_EQ(NamesOf(offered), c.offered) << "the offered set is only read";
}

// New types go behind the held ones in the getter's own order. Offering Assembly before
// Visualization still gives Visualization first, while a set that already holds Visualization
// keeps it in place and gets Header after it.
const ListCase kListCases[] = {
    {"ExportEmpty", List::SupportedExport, {}, {}, {"Header", "Visualization"}},
    {"ExportKeepsHeldTypes", List::SupportedExport, {"Mesh", "BRep"}, {}, {"Mesh", "BRep", "Header", "Visualization"}},
    // Add refuses a type already held; that refusal is not reported.
    {"ExportAlreadyHoldsVisualization", List::SupportedExport, {"Visualization"}, {}, {"Visualization", "Header"}},
    {"ImportAssemblyThenVisualization", List::SupportedImport, {}, {"Assembly", "Visualization"}, {"Visualization", "Assembly"}},
    {"ImportVisualizationThenAssembly", List::SupportedImport, {}, {"Visualization", "Assembly"}, {"Visualization", "Assembly"}},
    {"ImportNeitherOffered", List::SupportedImport, {}, {"Mesh", "BRep"}, {}},
    {"ImportOthersPassedOver", List::SupportedImport, {}, {"Header", "Assembly", "Mesh"}, {"Assembly"}},
    {"ImportKeepsHeldTypes", List::SupportedImport, {"Mesh"}, {"Visualization"}, {"Mesh", "Visualization"}},
    {"PreferredEmpty", List::PreferredExport, {}, {}, {"Visualization"}},
    {"PreferredKeepsHeldTypes", List::PreferredExport, {"Header"}, {}, {"Header", "Visualization"}},
};

INSTANTIATE_TEST_SUITE_P(Negotiation, TypeLists, ::testing::ValuesIn(kListCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Representation objects ------------------------------------------------

struct LoaderCall {
  std::string library;
  std::string factory;
  OVRADocument* document;
  OVRARepresentation* onEntry;  // the pointer as handed to the loader
  // Kept as an address to test identity; it is valid only as long as the caller's type object
  // lives.
  const OVRARepType* type;
  bool flag;
};

// Stands in for the host's library lookup: records each call, answers `result`
// and leaves `leaves` in the pointer.
class FakeLoader {
public:
  // The hook captures this object's address, so a FakeLoader has to stay where it was created for
  // as long as the hook is set.
  FakeLoader(OVRAResult result, OVRARepresentation* leaves) {
    m_hooks->loadRepresentation = [this, result, leaves](const char* library, const char* factory,
                                                         OVRADocument* document,
                                                         OVRARepresentation*& rep, OVRARepType& type,
                                                         bool flag) {
      // Recording comes before the assignment to rep; in the other order onEntry would show the
      // loader's answer instead of what the document passed in.
      calls.push_back({library, factory, document, rep, &type, flag});
      rep = leaves;
      return result;
    };
  }
  std::vector<LoaderCall> calls;

private:
  // Declared last and therefore destroyed first, so the hooks end while the list they write to
  // still exists.
  OVRAHostTesting::ScopedHooks m_hooks;
};

enum class Getter { Export, Import };

struct Answer {
  OVRAResult result;
  OVRARepresentation* rep;
  bool overwritten;  // the caller's pointer no longer holds what it held on entry
};

// The two getters take references to pointers of different types, and a reference to a base class
// pointer would not bind to them. The template takes the type from the member function and returns
// both answers in one common form.
template <typename Rep>
Answer AskFor(OVRADocument* host, OVRAResult (OVRADocument::*get)(OVRARepType&, Rep*&), OVRARepType& type) {
  // Only the address of this object matters: it is the non-null value the caller's pointer holds
  // on entry.
  Rep stale;
  Rep* rep = &stale;
  const OVRAResult result = (host->*get)(type, rep);
  // An untouched pointer is reported as null with overwritten false, so the address of the local
  // object never leaves this function. A null rep therefore has to be read together with
  // overwritten.
  return {result, rep == &stale ? nullptr : rep, rep != &stale};
}

Answer Ask(OVRADocument* host, Getter getter, OVRARepType& type) {
  return getter == Getter::Export ? AskFor(host, &OVRADocument::GetKorvelExportRep, type)
                                  : AskFor(host, &OVRADocument::GetKorvelImportRep, type);
}

// A representation object of the kind the getter hands out; the caller owns one reference.
OVRARepresentation* MakeFor(Getter getter) {
  // The loader deals in base class pointers while the getter returns a derived one, so the
  // object's kind has to match the getter.
  if (getter == Getter::Export) return new OVRAExportRepresentation;
  return new OVRAImportRepresentation;
}

struct SourceCase {
  Getter getter;
  std::string type;
  // Empty when the getter does not handle the type and the loader must not be called.
  std::string library;
  std::string factory;
  bool flag;
};

// Eleven types times two getters give 22 cases, all starting as unhandled. The four handled rows
// then replace their counterparts, which leaves 18 that expect a failure without a loader call,
// among them Header for import and Assembly for export.
std::vector<SourceCase> SourceCases() {
  const char* const all[] = {"Assembly", "BRep", "DocumentFeature", "Geometry", "Header", "HyperVisu",
                             "Manufacturing", "Mesh", "PMI", "ProceduralBody", "Visualization"};
  std::vector<SourceCase> cases;
  for (const char* type : all) {
    cases.push_back({Getter::Export, type, "", "", false});
    cases.push_back({Getter::Import, type, "", "", false});
  }
  const SourceCase handled[] = {
      {Getter::Export, "Header", "OVRADefaultHeaderExporter", "OVRACreateDefaultHeaderExporter", true},
      {Getter::Export, "Visualization", "OVRAGLTFVisualization", "OVRACreateGLTFVisualizationExporter", true},
      {Getter::Import, "Visualization", "OVRAGLTFVisualization", "OVRACreateGLTFVisualizationImporter", false},
      {Getter::Import, "Assembly", "OVRAGLTFVisualization", "OVRACreateGLTFAssemblyVisuImporter", false},
  };
  // A handled row takes effect only if its type is also in the list above; otherwise it matches
  // nothing and is dropped without notice.
  for (const SourceCase& h : handled)
    for (SourceCase& c : cases)
      if (c.getter == h.getter && c.type == h.type) c = h;
  return cases;
}

class Sources : public ::testing::TestWithParam<SourceCase> {};

TEST_P(Sources, LoaderNamesTheSourceOrIsNotCalled) {
  const SourceCase& c = GetParam();
  HostDocument doc;
  OVRADocument* host = doc.get();
  // Made for unhandled types too, so the loader would have a real object to give if it were
  // called, and a null answer then means something.
  OVRARepresentation* made = MakeFor(c.getter);
  FakeLoader loader(OVRA_SUCCESS, made);
  OVRARepType type(c.type.c_str());

  const Answer answer = Ask(host, c.getter, type);

  ASSERT_TRUE(answer.overwritten);
  if (c.library.empty()) {
    EXPECT_EQ(answer.result, OVRA_FAILURE);
    EXPECT_EQ(answer.rep, nullptr);
    EXPECT_TRUE(loader.calls.empty());
  } else {
    EXPECT_EQ(answer.result, OVRA_SUCCESS);
    EXPECT_EQ(answer.rep, made);
    ASSERT_EQ(loader.calls.size(), 1u);
    const LoaderCall& call = loader.calls[0];
    EXPECT_EQ(call.library, c.library);
    EXPECT_EQ(call.factory, c.factory);
    EXPECT_EQ(call.flag, c.flag);
    EXPECT_EQ(call.document, host);
    // The caller's pointer was set on entry, so null here shows that the document clears it before
    // it calls the loader.
    EXPECT_EQ(call.onEntry, nullptr);
    EXPECT_EQ(call.type, &type) << "the caller's own type object, not a copy";
    // Has to be read before the release at the end; a count of 1 is the test's own reference from
    // MakeFor.
    EXPECT_EQ(made->GetReferenceCount(), 1) << "the document keeps no reference";
  }
  made->LowerReference();
}

INSTANTIATE_TEST_SUITE_P(Negotiation, Sources, ::testing::ValuesIn(SourceCases()), [](const auto& info) {
  return std::string(info.param.getter == Getter::Export ? "Export" : "Import") + info.param.type;
});

struct PassThroughCase {
  const char* name;
  Getter getter;
  const char* type;
  int32_t code;
  bool leavesObject;
};

class LoaderAnswer : public ::testing::TestWithParam<PassThroughCase> {};

TEST_P(LoaderAnswer, ResultAndPointerPassOnUnchanged) {
  const PassThroughCase& c = GetParam();
  HostDocument doc;
  // A unique_ptr does not run its deleter on null, so the cases without an object need no check
  // before the reference is lowered.
  std::unique_ptr<OVRARepresentation, void (*)(OVRARepresentation*)> made(
      c.leavesObject ? MakeFor(c.getter) : nullptr, [](OVRARepresentation* r) { r->LowerReference(); });
  FakeLoader loader(c.code, made.get());
  OVRARepType type(c.type);

  const Answer answer = Ask(doc.get(), c.getter, type);

  EXPECT_EQ(answer.result, c.code);
  EXPECT_EQ(answer.rep, made.get());
  EXPECT_EQ(loader.calls.size(), 1u);
}

// The rows pair codes and pointers that do not seem to belong together: a failure must not clear
// the object, and success with null must not become a failure. Each type is one its getter
// handles, since the loader would otherwise not be called.
const PassThroughCase kPassThroughCases[] = {
    {"FailureWithNull", Getter::Export, "Header", OVRA_FAILURE, false},
    {"OtherCodeWithObject", Getter::Import, "Assembly", OVRA_UNSUPPORTED_FILE_TYPE, true},
    {"SuccessWithNull", Getter::Export, "Visualization", OVRA_SUCCESS, false},
    {"FailureWithObject", Getter::Import, "Visualization", OVRA_NO_DOCUMENT, true},
};

INSTANTIATE_TEST_SUITE_P(Negotiation, LoaderAnswer, ::testing::ValuesIn(kPassThroughCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Negotiation, EachRequestAsksTheLoaderAgain) {
  HostDocument doc;
  FakeLoader loader(OVRA_SUCCESS, nullptr);
  OVRARepType type("Visualization");
  for (int i = 0; i < 2; ++i) {
    Ask(doc.get(), Getter::Export, type);
    Ask(doc.get(), Getter::Import, type);
  }
  // Two rounds of two requests make four calls; an answer remembered from the first round would
  // leave fewer. Export calls sit at 0 and 2, import calls at 1 and 3.
  ASSERT_EQ(loader.calls.size(), 4u);
  EXPECT_EQ(loader.calls[2].factory, loader.calls[0].factory);
  EXPECT_EQ(loader.calls[3].factory, loader.calls[1].factory);
}

// Without a test hook the stand-in looks the library up by file name; the
// visualization module is not installed beside the tests, so its failure shows.
TEST(Negotiation, MissingLibraryFailsThroughTheHostsLoader) {
  OVRAHostTesting::ScopedHooks defaults;
  HostDocument doc;
  OVRARepType type("Visualization");
  const Answer answer = Ask(doc.get(), Getter::Import, type);
  EXPECT_EQ(answer.result, OVRA_FAILURE);
  EXPECT_EQ(answer.rep, nullptr);
  // Shows that the null above was written by the getter and is not the one AskFor reports for an
  // untouched pointer.
  EXPECT_TRUE(answer.overwritten);
}

}  // namespace
