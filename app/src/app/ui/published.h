/*
 * publish and publishSecret: the one way a model changes a field of its published state and
 * announces it. A model observed like the application model (it has objectWillChange()) emits
 * objectWillChange() before every assignment, equal or not, and the field's own signal after it;
 * any other model assigns and announces only a value that differs.
 */
#pragma once

#include "bytes/secret_bytes.h"

#include <string_view>
#include <utility>

namespace app {

template <typename Model>
concept AnnouncesEveryAssignment = requires(Model &model)
{
    model.objectWillChange();
};

template <typename Model, typename T>
void publish(Model &model, T &member, T value, void (Model::*changed)())
{
    if constexpr (AnnouncesEveryAssignment<Model>) {
        emit model.objectWillChange();
    } else if (member == value) {
        return;
    }
    member = std::move(value);
    emit(model.*changed)();
}

// A secret field holds its own wiped copy of the text.
template <typename Model>
void publishSecret(Model &model, common::SecretBytes &member, std::string_view value,
                   void (Model::*changed)())
{
    publish(model, member, common::SecretBytes(common::asBytes(value)), changed);
}

} // namespace app
