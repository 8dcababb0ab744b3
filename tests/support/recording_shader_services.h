// Shader-constant services that record every constant set by id (name, stage, values) in order. Alone they
// answer with a set of names the "program" has; over a real renderer's services they pass each set on and
// record its answer.
#pragma once

#include <IMaterialRendererServices.h>

#include <set>
#include <string>
#include <vector>

// Keeps a log of the shader constants set by id, so a test can check names, stages, values and
// answers in call order. A caller first gets an id for a name, then sets by that id; the set turns
// the id back into a name, takes its answer from the inner services or from the set of missing
// names, and appends one entry. Sets by name leave no entry.
struct RecordedConstant
{
    std::string name;
    bool vertex = false;
    std::vector<float> values;
    // The answer the caller got; a refused set is logged with false here.
    bool set = false;
};

class RecordingShaderServices : public irr::video::IMaterialRendererServices
{
public:
    explicit RecordingShaderServices(irr::video::IVideoDriver* driver,
                                     irr::video::IMaterialRendererServices* inner = nullptr)
        : driver_(driver), inner_(inner)
    {
    }

    std::vector<RecordedConstant> sets;
    // Names the recording services answer false for (without inner services).
    std::set<std::string> missing;

    // One name per logged set, in call order: repeated and refused sets are listed too.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const RecordedConstant& constant : sets)
            names.push_back(constant.name);
        return names;
    }
    // Returns the first entry of that name, even if later sets changed the value. The pointer goes
    // into the sets vector, so it may dangle once another constant is recorded.
    const RecordedConstant* Find(const std::string& name) const
    {
        for (const RecordedConstant& constant : sets)
            if (constant.name == name)
                return &constant;
        return nullptr;
    }

    // Without inner services the id is the name's index in the shared table: starting empty, "a"
    // gets 0, "b" gets 1 and "a" again gets 0. A name in missing still gets an id; the refusal
    // comes at the set. Ids are distinct for up to 256 names.
    irr::u8 getShaderConstantId(const irr::c8* name) override
    {
        if (inner_)
            return inner_->getShaderConstantId(name);
        std::vector<std::string>& names = Names_();
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == name)
                return static_cast<irr::u8>(i);
        names.push_back(name);
        return static_cast<irr::u8>(names.size() - 1);
    }
    const irr::c8* getShaderConstantName(irr::u8 id) const override
    {
        if (inner_)
            return inner_->getShaderConstantName(id);
        const std::vector<std::string>& names = Names_();
        // An id beyond the table gives null, which Record logs as "?".
        return id < names.size() ? names[id].c_str() : nullptr;
    }
    bool setVertexShaderConstant(irr::u8 id, const irr::f32* floats, int count) override
    {
        return Record(id, true, floats, count);
    }
    bool setPixelShaderConstant(irr::u8 id, const irr::f32* floats, int count) override
    {
        return Record(id, false, floats, count);
    }
    irr::video::IVideoDriver* getVideoDriver() override { return driver_; }

    // By name, by register and the basic states: passed on, never recorded.
    void setBasicRenderStates(const irr::video::SMaterial& material, const irr::video::SMaterial& last,
                              bool reset) override
    {
        if (inner_)
            inner_->setBasicRenderStates(material, last, reset);
    }
    bool setVertexShaderConstant(const irr::c8* name, const irr::f32* floats, int count) override
    {
        // Without inner services this is false for every name; missing is not consulted.
        return inner_ && inner_->setVertexShaderConstant(name, floats, count);
    }
    bool setVertexShaderConstant(const irr::c8* name, const bool* bools, int count) override
    {
        return inner_ && inner_->setVertexShaderConstant(name, bools, count);
    }
    bool setVertexShaderConstant(const irr::c8* name, const irr::s32* ints, int count) override
    {
        return inner_ && inner_->setVertexShaderConstant(name, ints, count);
    }
    void setVertexShaderConstant(const irr::f32*, irr::s32, irr::s32) override {}
    bool setPixelShaderConstant(const irr::c8* name, const irr::f32* floats, int count) override
    {
        return inner_ && inner_->setPixelShaderConstant(name, floats, count);
    }
    bool setPixelShaderConstant(const irr::c8* name, const bool* bools, int count) override
    {
        return inner_ && inner_->setPixelShaderConstant(name, bools, count);
    }
    bool setPixelShaderConstant(const irr::c8* name, const irr::s32* ints, int count) override
    {
        return inner_ && inner_->setPixelShaderConstant(name, ints, count);
    }
    void setPixelShaderConstant(const irr::f32*, irr::s32, irr::s32) override {}

private:
    // Both by-id setters end here, with vertex telling the stage.
    bool Record(irr::u8 id, bool vertex, const irr::f32* floats, int count)
    {
        RecordedConstant constant;
        const irr::c8* name = getShaderConstantName(id);
        // A std::string must not be built from a null pointer, hence the placeholder.
        constant.name = name ? name : "?";
        constant.vertex = vertex;
        // The count is in floats, so a 4 x 4 matrix passed as 16 gives 16 values. They are copied,
        // so the caller's array may go afterwards.
        constant.values.assign(floats, floats + count);
        if (inner_)
            constant.set = vertex ? inner_->setVertexShaderConstant(id, floats, count)
                                  : inner_->setPixelShaderConstant(id, floats, count);
        else
            constant.set = missing.count(constant.name) == 0;
        sets.push_back(constant);
        return constant.set;
    }

    // Neither pointer is grabbed or dropped here, so both objects must outlive their use through
    // this one.
    irr::video::IVideoDriver* driver_;
    irr::video::IMaterialRendererServices* inner_;
    // One name table for the process, as a driver keeps one for the run: callers cache ids per driver.
    static std::vector<std::string>& Names_()
    {
        // Names stay from one instance to the next, so a new recorder's first id need not be 0.
        static std::vector<std::string> names;
        return names;
    }
};
