// ZNTreeView loaded into the stand-in host, with the calls a host program
// makes: nodes and controls created through the host, methods called through
// the registered tables, properties read and written as the host does.
// Every object and string a test makes is released by the fixture, which
// then checks that nothing is left alive.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "standin/host/Host.h"
#include "treeview/TreeViewRecords.h"

class TreeViewFixture : public ::testing::Test {
 protected:
  explicit TreeViewFixture(double hostVersion = 2006.05);
  ~TreeViewFixture() override;
  void TearDown() override;

  // Nodes, owned by the fixture until the end of the test.
  void* NewNode(const std::string& text, const char* className = "TreeViewNode");
  void* NewCheckboxNode(const std::string& text);
  std::string Text(void* node);
  TreeViewNodeData& NodeFields(void* node);

  // A control with the given size, constructed and opened.
  void* NewControl(int16_t width = 200, int16_t height = 300);
  TreeViewData& Fields(void* control);
  void Open(void* control);
  void Close(void* control);
  // Closes and releases a control before the end of the test.
  void Destroy(void* control);

  // A method of the class, by its full declaration, with the instance first.
  template <typename Result = void, typename... Args>
  Result Call(void* instance, const char* declaration, Args... args) {
    return standin::Host::Call<Result>(Method(instance, declaration)->function, instance, args...);
  }
  template <typename... Args>
  void Assign(void* instance, const char* declaration, Args... args) {
    standin::Host::Call(Method(instance, declaration)->assign, instance, args...);
  }
  // A method answering an object the caller owns: unlocked before it is
  // answered here, so the test keeps no reference.
  template <typename... Args>
  void* CallForObject(void* instance, const char* declaration, Args... args) {
    void* object = Call<void*>(instance, declaration, args...);
    host.UnlockObject(object);
    return object;
  }

  int32_t Read(void* object, const std::string& property);
  void Write(void* object, const std::string& property, int32_t value);

  // The nodes of the control's rows, and their texts.
  std::vector<void*> Rows(void* control);
  std::vector<std::string> RowTexts(void* control);
  // The events raised so far, by name, in order.
  std::vector<std::string> EventNames();

  QUORstringRecord* String(const std::string& text);  // released by the fixture

  standin::Host host;

 private:
  const standin::MethodView* Method(void* instance, const char* declaration);

  std::vector<void*> mObjects;
  std::vector<QUORstringRecord*> mStrings;
};
