// The particle kit's object registry: every kit object made through a create function is registered under
// an id, and objects that hold others (a system its groups, a group its model, emitters and renderer) keep
// a holder count on them. Destroying an object through the registry releases what it holds (an object
// nobody holds any more goes with it) and deletes it unless it is marked not destroyable: such an object
// (the engine binding's system node) lives by its own reference count, and its unregister hook lets go.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace SPK
{

using ID = uint32_t;
inline constexpr ID NO_ID = 0;

class Registerable
{
public:
    Registerable() = default;
    Registerable(const Registerable&) = delete;
    Registerable& operator=(const Registerable&) = delete;
    virtual ~Registerable() = default;

    ID getID() const { return id_; }
    bool isRegistered() const { return id_ != NO_ID; }
    bool isDestroyable() const { return destroyable_; }
    void setDestroyable(bool destroyable) { destroyable_ = destroyable; }
    uint32_t getNbHolders() const { return holders_; }

    virtual std::string getClassName() const = 0;

protected:
    // Called by the registry once the object has its id, and before it forgets the object.
    virtual void onRegister() {}
    virtual void onUnregister() {}
    // Lets go of every held object (the registry calls it before the object goes).
    virtual void releaseChildren() {}
    // An unregistered copy for the registry's copy; null when the class cannot be copied.
    virtual Registerable* clone() const { return nullptr; }

    // Holds or lets go of another object. Letting go while being destroyed (destroyOrphan) destroys a
    // registered, destroyable object that nobody holds any more; otherwise it is only counted.
    static void hold(Registerable* child);
    static void release(Registerable* child, bool destroyOrphan = false);

private:
    friend class Registry;
    ID id_ = NO_ID;
    bool destroyable_ = true;
    uint32_t holders_ = 0;
};

class Registry
{
public:
    static Registry& instance();

    // Registers the object (nothing when it is registered already) and answers its id.
    ID registerObject(Registerable* object);
    // Forgets the object, releases what it holds and deletes it when it is destroyable. Nothing for an
    // object that is not registered here.
    void destroy(Registerable* object);
    void destroy(ID id);
    // A registered copy of a registered object; null when it has none.
    Registerable* copy(const Registerable* object);

    Registerable* find(ID id) const;
    std::size_t size() const { return objects_.size(); }

private:
    std::unordered_map<ID, Registerable*> objects_;
    ID nextId_ = 1;
};

} // namespace SPK
