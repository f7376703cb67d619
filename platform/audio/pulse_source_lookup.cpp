/*
 * Finds a source and its format in one or two server requests: without a configured name, the
 * default source's name is asked for first. The requests run one after the other, with operation_
 * holding the pending one and one deadline covering both. Success, failure and timeout all end in
 * finish, which clears both before it answers.
 */
#include "platform/audio/pulse_source_lookup.h"

#include "platform/audio/pulse_loop_lock.h"

namespace velmora {

PulseSourceLookup::~PulseSourceLookup() {
    assertLoopLockHeld(connection_.loop());
    deadline_.reset();
    dropOperation();
}

void PulseSourceLookup::start(Answer done) {
    assertLoopLockHeld(connection_.loop());
    done_ = std::move(done);
    // Results of an earlier lookup must go: a found_ left true would report a missing source as
    // found.
    source_ = {};
    found_ = false;
    monitor_ = false;
    pa_context* context = connection_.context();
    if (!context) return finish(PA_ERR_CONNECTIONTERMINATED);
    deadline_ = std::make_unique<PulseAlarm>(connection_.loop(), context, connection_.answerTimeout(),
                                             [this] { finish(PA_ERR_TIMEOUT); });
    if (!deadline_->armed()) return finish(PA_ERR_INTERNAL);
    if (!sourceName_.empty()) return askForSource(context, sourceName_);
    await(context, pa_context_get_server_info(context, &PulseSourceLookup::onServerInfo, this));
}

void PulseSourceLookup::onServerInfo(pa_context* context, const pa_server_info* info, void* data) {
    auto* lookup = static_cast<PulseSourceLookup*>(data);
    // Released before askForSource, whose await overwrites operation_ without releasing what it
    // held.
    lookup->dropOperation();
    if (!info || !info->default_source_name || !*info->default_source_name) return lookup->finish(PA_ERR_NOENTITY);
    lookup->askForSource(context, info->default_source_name);
}

void PulseSourceLookup::askForSource(pa_context* context, const std::string& name) {
    source_.name = name;
    await(context,
          pa_context_get_source_info_by_name(context, source_.name.c_str(), &PulseSourceLookup::onSourceInfo, this));
}

// Called once per matching source, then once more with `last` set.
void PulseSourceLookup::onSourceInfo(pa_context*, const pa_source_info* info, int last, void* data) {
    auto* lookup = static_cast<PulseSourceLookup*>(data);
    if (info) {
        lookup->source_.spec = info->sample_spec;
        lookup->source_.map = info->channel_map;
        lookup->found_ = true;
        lookup->monitor_ = info->monitor_of_sink != PA_INVALID_INDEX;
    }
    // An error also arrives as a nonzero last, with no info; found_ then stays false unless a
    // source came before it.
    if (!last) return;
    lookup->dropOperation();
    // A monitor reached through the default name gives PA_ERR_NOENTITY; the same monitor with
    // sourceName_ set gives PA_OK.
    const bool microphone = lookup->found_ && (!lookup->monitor_ || !lookup->sourceName_.empty());
    lookup->finish(microphone ? PA_OK : PA_ERR_NOENTITY);
}

void PulseSourceLookup::await(pa_context* context, pa_operation* operation) {
    if (!operation) return finish(pa_context_errno(context));
    operation_ = operation;
}

void PulseSourceLookup::finish(int error) {
    deadline_.reset();
    dropOperation();
    // Taken out before the call, so a callback that calls start again keeps its new done_. Such a
    // start also clears source_, which the callback holds by reference.
    const auto done = std::move(done_);
    done_ = nullptr;
    if (done) done(error, source_);
}

void PulseSourceLookup::dropOperation() {
    if (!operation_) return;
    // Cancelling keeps the callback from running later with a pointer to a destroyed lookup.
    pa_operation_cancel(operation_);
    pa_operation_unref(operation_);
    operation_ = nullptr;
}

}  // namespace velmora
