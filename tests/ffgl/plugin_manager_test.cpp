// The parameter registry on its own: declarations, the clamp of standard defaults and the
// fix-up after it, option elements, ranges, and the pending-event bookkeeping.
#include "ffgl/plugin_manager.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Opens the declaration side of the registry to the test.
class Registry : public CFFGLPluginManager {
 public:
  using CFFGLPluginManager::FindParamInfo;
  using CFFGLPluginManager::RaiseParamEvent;
  using CFFGLPluginManager::SetOptionParamInfo;
  using CFFGLPluginManager::SetParamElementInfo;
  using CFFGLPluginManager::SetParamInfo;
  using CFFGLPluginManager::SetParamRange;
  using CFFGLPluginManager::SetParamVisibility;
  using CFFGLPluginManager::SetTextParamInfo;
};

// Standard defaults are clamped to 0..1 when declared: 150 becomes 1, -3 becomes 0, and NaN
// becomes 0. Integer, boolean, event and option defaults are stored as declared, so 7 and 4
// survive unchanged.
TEST(PluginManager, StandardDefaultsAreClampedWhenDeclaredOthersAreNot) {
  struct Case {
    uint32_t type;
    float declared;
    float stored;
  };
  // Each case's position in the array is also the parameter index it declares. The loop therefore
  // declares indexes 0 to 7 in order, which the registry requires.
  const Case cases[] = {
      {FF_TYPE_STANDARD, 150.0f, 1.0f}, {FF_TYPE_STANDARD, -3.0f, 0.0f},
      {FF_TYPE_STANDARD, 0.25f, 0.25f}, {FF_TYPE_STANDARD, std::nanf(""), 0.0f},
      {FF_TYPE_INTEGER, 7.0f, 7.0f},    {FF_TYPE_BOOLEAN, 1.0f, 1.0f},
      {FF_TYPE_EVENT, 0.0f, 0.0f},      {FF_TYPE_OPTION, 4.0f, 4.0f},
  };
  Registry registry;
  for (uint32_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    ASSERT_TRUE(registry.SetParamInfo(i, "P", cases[i].type, cases[i].declared));
    // Streaming the index labels a failing case by its parameter number.
    EXPECT_EQ(registry.GetParamInfo(i)->defaultValue, cases[i].stored) << i;
  }
  // The fix-up: the entry is the registry's own, so the true default reaches the host.
  registry.FindParamInfo(0)->defaultValue = 150.0f;
  // The write through FindParamInfo is read back by GetParamInfo, so nothing re-clamps the default
  // after declaration.
  EXPECT_EQ(registry.GetParamInfo(0)->defaultValue, 150.0f);
}

// A declaration may reuse an existing index or take the next free one; skipping ahead is refused.
// Index 1 before 0 fails and leaves the count at 0.
TEST(PluginManager, DeclarationsGoInIndexOrder) {
  Registry registry;
  EXPECT_FALSE(registry.SetParamInfo(1, "Gap", FF_TYPE_STANDARD, 0.0f));
  EXPECT_EQ(registry.GetNumParams(), 0u);
  ASSERT_TRUE(registry.SetTextParamInfo(0, "Text", nullptr));
  // A null default text is stored as the empty string.
  EXPECT_EQ(registry.GetParamInfo(0)->defaultText, "");
  EXPECT_TRUE(registry.GetParamInfo(0)->isText());
  // Redeclaring index 0 replaces its entry, turning the text parameter into a standard one, and
  // does not add a parameter.
  ASSERT_TRUE(registry.SetParamInfo(0, "Again", FF_TYPE_STANDARD, 0.5f));  // redeclared
  EXPECT_EQ(registry.GetNumParams(), 1u);
  EXPECT_EQ(registry.GetParamInfo(0)->name, "Again");
  // Past the last parameter both accessors return nullptr rather than failing.
  EXPECT_EQ(registry.GetParamInfo(1), nullptr);
  EXPECT_EQ(registry.FindParamInfo(1), nullptr);
}

TEST(PluginManager, OptionElementsAndRanges) {
  Registry registry;
  ASSERT_TRUE(registry.SetOptionParamInfo(0, "Speed", 2, 1.0f));
  ASSERT_TRUE(registry.SetParamInfo(1, "Gain", FF_TYPE_STANDARD, 0.5f));
  // A reference, so the appends made below are seen through it.
  const auto& elements = registry.GetParamInfo(0)->elements;
  ASSERT_EQ(elements.size(), 2u);
  EXPECT_EQ(elements[1].value, 1.0f);  // element i has value i until named
  EXPECT_TRUE(registry.SetParamElementInfo(0, 1, "x2", 5.0f));
  // Element index 2 equals the current count of 2, so it appends. Index 4 below would leave a gap
  // at 3 and is refused.
  EXPECT_TRUE(registry.SetParamElementInfo(0, 2, "x4", 6.0f));   // appends
  EXPECT_FALSE(registry.SetParamElementInfo(0, 4, "gap", 7.0f));
  // Parameter 1 is a standard parameter, and only option parameters take elements.
  EXPECT_FALSE(registry.SetParamElementInfo(1, 0, "not an option", 0.0f));
  ASSERT_EQ(elements.size(), 3u);
  EXPECT_EQ(elements[1].name, "x2");
  EXPECT_EQ(elements[2].value, 6.0f);

  EXPECT_TRUE(registry.SetParamRange(1, -1.0f, 1.0f));
  // The failed calls (min above max, an infinite bound, an undeclared parameter) leave the earlier
  // -1..1 range in place.
  EXPECT_FALSE(registry.SetParamRange(1, 2.0f, 1.0f));
  EXPECT_FALSE(registry.SetParamRange(1, 0.0f, INFINITY));
  EXPECT_FALSE(registry.SetParamRange(2, 0.0f, 1.0f));
  EXPECT_EQ(registry.GetParamInfo(1)->rangeMin, -1.0f);
  EXPECT_EQ(registry.GetParamInfo(1)->rangeMax, 1.0f);
}

// Flags raised for one parameter are OR-combined until collected; an index past the last parameter
// is dropped. Visibility raises an event only when it changes: parameter 1 is already visible, so
// its call adds nothing.
TEST(PluginManager, EventsCombinePerParameterUntilCollected) {
  Registry registry;
  for (uint32_t i = 0; i < 3; ++i) registry.SetParamInfo(i, "P", FF_TYPE_STANDARD, 0.0f);
  registry.RaiseParamEvent(2, FF_EVENT_FLAG_VALUE);
  registry.RaiseParamEvent(2, FF_EVENT_FLAG_DISPLAY_NAME);
  registry.RaiseParamEvent(9, FF_EVENT_FLAG_VALUE);  // no such parameter: ignored
  EXPECT_TRUE(registry.SetParamVisibility(0, false));
  EXPECT_TRUE(registry.SetParamVisibility(1, true));  // no change, no event
  EXPECT_EQ(registry.GetPendingParamEvents(2), FF_EVENT_FLAG_VALUE | FF_EVENT_FLAG_DISPLAY_NAME);

  ParamEventStruct events[3] = {};
  ParamEventsQueryStruct query{3, events};
  // Collection walks parameters in index order, fills one slot per parameter with pending flags,
  // and clears what it took. Parameter 1 has nothing pending, so 2 of the 3 slots are used.
  EXPECT_EQ(registry.GetParamEvents(query), FF_SUCCESS);
  // numEvents goes in as the buffer's capacity and comes back as the number of slots filled.
  ASSERT_EQ(query.numEvents, 2u);
  EXPECT_EQ(events[0].ParameterNumber, 0u);
  EXPECT_EQ(events[0].eventFlags, FF_EVENT_FLAG_VISIBILITY);
  EXPECT_EQ(events[1].ParameterNumber, 2u);
  EXPECT_EQ(events[1].eventFlags, FF_EVENT_FLAG_VALUE | FF_EVENT_FLAG_DISPLAY_NAME);
  EXPECT_EQ(registry.GetPendingParamEvents(2), 0u);

  // A zero-capacity buffer takes nothing and clears nothing.
  registry.RaiseParamEvent(1, FF_EVENT_FLAG_ELEMENTS);
  query = {0, events};
  registry.GetParamEvents(query);
  EXPECT_EQ(query.numEvents, 0u);
  EXPECT_EQ(registry.GetPendingParamEvents(1), FF_EVENT_FLAG_ELEMENTS);
}

}  // namespace
