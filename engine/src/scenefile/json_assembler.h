// Putting the compact tree together from a stream of values, for both readers
// of scene files (the general parser's events and our own tokenizer). Values
// of the containers being read wait on one stack; a finished container moves
// its part of the stack into the arena as one block.
#pragma once

#include <cstdint>
#include <new>
#include <string_view>
#include <vector>

#include "scenefile/json_tree.h"

namespace sk::scenefile {

class JsonAssembler {
public:
    explicit JsonAssembler(JsonTree& tree) : tree_(tree) {}

    JsonArena& arena() { return tree_.arena; }

    void null() { push(JValue()); }
    void boolean(bool v) {
        JValue j;
        j.type_ = JType::Bool;
        j.b_ = v;
        push(j);
    }
    void integer(int64_t v) {
        JValue j;
        j.type_ = JType::Int;
        j.i_ = v;
        push(j);
    }
    void unsignedInteger(uint64_t v) {
        // Small non-negative integers are plain integers; only the top half of the range is unsigned.
        if (v <= static_cast<uint64_t>(INT64_MAX)) return integer(static_cast<int64_t>(v));
        JValue j;
        j.type_ = JType::Unsigned;
        j.u_ = v;
        push(j);
    }
    void number(double v) {
        JValue j;
        j.type_ = JType::Float;
        j.f_ = v;
        push(j);
    }
    // `s` lives as long as the tree: in its text or its arena.
    bool string(std::string_view s) {
        if (s.size() > UINT32_MAX) return false;
        JValue j;
        j.type_ = JType::String;
        j.s_ = s.data();
        j.size_ = static_cast<uint32_t>(s.size());
        push(j);
        return true;
    }
    void key(std::string_view k) { key_ = k; }  // as long-lived
    void open() {
        frames_.push_back(Frame{stack_.size(), key_});
        key_ = {};
    }
    void endObject() {
        Frame f = close();
        size_t n = stack_.size() - f.start;
        auto* ms = static_cast<JMember*>(tree_.arena.allocate(n * sizeof(JMember)));
        for (size_t i = 0; i < n; ++i) new (&ms[i]) JMember(stack_[f.start + i]);
        stack_.resize(f.start);
        JValue j;
        j.type_ = JType::Object;
        j.size_ = static_cast<uint32_t>(n);
        j.obj_ = ms;
        j.duplicates_ = hasDuplicateKey({ms, n});
        key_ = f.key;
        push(j);
    }
    void endArray() {
        Frame f = close();
        size_t n = stack_.size() - f.start;
        auto* vs = static_cast<JValue*>(tree_.arena.allocate(n * sizeof(JValue)));
        for (size_t i = 0; i < n; ++i) new (&vs[i]) JValue(stack_[f.start + i].value);
        stack_.resize(f.start);
        JValue j;
        j.type_ = JType::Array;
        j.size_ = static_cast<uint32_t>(n);
        j.arr_ = vs;
        key_ = f.key;
        push(j);
    }

private:
    struct Frame {
        size_t start;
        std::string_view key;  // the key the container itself sits under
    };
    void push(const JValue& v) {
        if (frames_.empty())
            tree_.root = v;
        else
            stack_.push_back(JMember{key_, v});
        key_ = {};
    }
    Frame close() {
        Frame f = frames_.back();
        frames_.pop_back();
        return f;
    }

    JsonTree& tree_;
    std::vector<JMember> stack_;
    std::vector<Frame> frames_;
    std::string_view key_;
};

}  // namespace sk::scenefile
