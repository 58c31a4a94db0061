// SPDX-License-Identifier: MIT
#pragma once

class SaveStore;

// What play earns: the rules that open modes and grant the unlock items of data_20, read from
// and written to the store's records in memory (the callers save at their own points).
namespace unlock {

// Every rule once, in table order, then every earned item (not yet queued) in item order is
// marked announced and joins the end of the store's releaseList.
void evaluate(SaveStore& store);

// True while items wait for their announcement (the store's releaseList holds entries).
bool hasPending(const SaveStore& store);

// An item earned outside the rules (a share, the rewarded review, repeated STEP-UP
// challenges): earned only while it is missing; the next evaluate() queues its announcement.
void grant(SaveStore& store, const char* item);

// A failed STEP-UP challenge after three or more started opens the STEP-UP mode for good.
void grantStepUpAfterChallenges(SaveStore& store);

}  // namespace unlock
