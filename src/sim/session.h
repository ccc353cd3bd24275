#pragma once

// The simulated SolidWorks session: the documents it knows, which are loaded and which is
// active, the journal of every automation call and the faults a test has injected.
//
// The member functions below are what the application itself does (open, close, activate,
// compute mass); they are not journaled. Only calls through the automation objects
// (automation.h) are journaled and can be made to fail.

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/journal.h"
#include "sim/model.h"

namespace bk::sim {

using DocumentPtr = std::shared_ptr<DocumentData>;

// ActivateDoc2's error code for a document that is not loaded.
inline constexpr long kActivateNotLoaded = 2;

class Session {
 public:
  Session() = default;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // ---- documents

  // Documents the session knows, loaded or not, in the order they were added.
  const std::vector<DocumentPtr>& documents() const { return documents_; }
  // Adds a document; an empty title becomes the file name of the path. Throws
  // std::invalid_argument for a document without path and title, or a path or title that the
  // session knows already.
  DocumentPtr add(DocumentData doc);
  // Forgets every document; journal and faults stay.
  void clearDocuments();
  bool contains(const DocumentData& doc) const;

  // Known documents, by path or title compared as Windows does; nullptr when unknown.
  DocumentPtr findByPath(std::string_view path) const;
  DocumentPtr findByTitle(std::string_view title) const;

  DocumentPtr active() const { return active_; }

  bool applicationVisible() const { return applicationVisible_; }
  void setApplicationVisible(bool value) { applicationVisible_ = value; }

  // Loads a known document without a window, together with the documents it references;
  // one already loaded is returned as it is. nullptr for an unknown path or another kind.
  DocumentPtr open(std::string_view path, std::optional<long> kind = std::nullopt);
  // Makes the document active and gives it a window, loading it first when needed.
  void activate(const DocumentPtr& doc);
  // Closes the document's window. It stays loaded while another loaded document references
  // it; otherwise it is unloaded, and with it the hidden documents only it kept in memory.
  // A never-saved document that is unloaded is gone from the session. When it was active,
  // the most recently activated document that still has a window becomes active (documents
  // never activated follow in session order), or none.
  void close(const DocumentPtr& doc);
  // Whether another loaded document keeps this one in memory (drawing view, component).
  bool referencedByLoaded(const DocumentData& doc) const;
  // Saves the document under a path, as "Speichern unter" does: the path's file name becomes
  // its title, and loaded documents that showed or held it by its old path follow it. Throws
  // std::invalid_argument for a path without file name, or a path or title that another
  // document of the session has.
  void saveAs(const DocumentPtr& doc, std::string_view path);

  struct Mass {
    double volume = 0;  // m³
    double mass = 0;    // kg
  };
  // A part: the volume of its active configuration (or its own) times its density. An
  // assembly: the sum over its components, or its stored values when it lists none. Throws
  // bk::AutomationError("GetMassProperties", ...) for a drawing, a missing component or an
  // assembly that contains itself.
  Mass massProperties(const DocumentData& doc) const;

  // ---- journal

  // The most recent calls, oldest first: a ring of at most journalLimit() calls, so that a
  // long session's memory stays flat. The calls it no longer holds are only counted.
  const std::deque<Call>& journal() const { return journal_; }
  // The journal as text lines; with members given, only calls of those members.
  std::vector<std::string> journalText(const std::vector<std::string>& members = {}) const;
  void clearJournal() {
    journal_.clear();
    dropped_ = 0;
  }
  std::size_t journalLimit() const { return journalLimit_; }
  // At least 1; a smaller limit drops the oldest calls at once.
  void setJournalLimit(std::size_t limit);
  // How many of the oldest calls the ring has let go since it was last cleared.
  std::size_t journalDropped() const { return dropped_; }
  // Enough for every call of many commands in a row.
  static constexpr std::size_t kDefaultJournalLimit = 20000;

  // ---- fault injection

  void inject(Fault fault);
  void clearFaults() { faults_.clear(); }
  // Unreachable: every attach fails with "SolidWorks ist nicht erreichbar".
  void setReachable(bool value) { reachable_ = value; }
  bool reachable() const { return reachable_; }
  // Whether documents also hand all their custom properties in one call (GetAll3), as newer
  // SolidWorks versions do. Off, they offer only the members the tool's procedures name.
  void setListsProperties(bool value) { listsProperties_ = value; }
  bool listsProperties() const { return listsProperties_; }

  // Journals a call an automation object received; throws bk::AutomationError when an
  // injected fault matches it. For a member that answers whether it succeeded (answers):
  // true when an injected refusal matches, and the member is to answer false without acting.
  bool receive(Call call, bool answers = false);
  // Notes the answer of the call received last, and gives it back.
  bool answered(bool value);

 private:
  void load(const DocumentPtr& doc);
  void unload(const DocumentPtr& doc);
  void forget(const DocumentPtr& doc);
  DocumentPtr mostRecentVisible() const;
  Mass massOf(const DocumentData& doc, std::vector<const DocumentData*>& within) const;

  struct ArmedFault {
    Fault fault;
    int seen = 0;
  };

  std::vector<DocumentPtr> documents_;
  DocumentPtr active_;
  std::vector<DocumentData*> activations_;  // most recent last
  bool applicationVisible_ = true;
  std::deque<Call> journal_;
  std::size_t journalLimit_ = kDefaultJournalLimit;
  std::size_t dropped_ = 0;
  std::vector<ArmedFault> faults_;
  bool reachable_ = true;
  bool listsProperties_ = false;
};

}  // namespace bk::sim
