// The engine is built with the configuration the game relies on.

#include "support/null_device.h"

#include <gtest/gtest.h>

using namespace irr;

TEST(EngineConfig, MaterialsHaveEightTextureLayers)
{
    // The layer count is fixed when the engine is compiled, so this fails if the library or its
    // headers were built with another limit.
    EXPECT_EQ(video::MATERIAL_MAX_TEXTURES, 8u);
    video::SMaterial material;
    // With eight layers the highest valid index is 7, so this reaches the last one.
    material.setTexture(7, nullptr);
    EXPECT_EQ(material.getTexture(7), nullptr);
}

TEST(EngineConfig, NullDeviceLoadsDdsAndPngImages)
{
    NullDevice null;
    ASSERT_NE(null.device, nullptr);
    video::IVideoDriver* driver = null.device->getVideoDriver();
    bool dds = false, png = false;
    // Loaders are asked by file name alone and no file is opened. The results accumulate, so a
    // loader's place in the list does not matter.
    for (u32 i = 0; i < driver->getImageLoaderCount(); ++i)
    {
        dds = dds || driver->getImageLoader(i)->isALoadableFileExtension("texture.dds");
        png = png || driver->getImageLoader(i)->isALoadableFileExtension("texture.png");
    }
    EXPECT_TRUE(dds);
    EXPECT_TRUE(png);
}

TEST(EngineConfig, XmlReaderParsesFromMemory)
{
    NullDevice null;
    ASSERT_NE(null.device, nullptr);
    io::IFileSystem* fs = null.device->getFileSystem();
    // The size passed on is sizeof minus one, which keeps the terminating zero out of the
    // document.
    static char text[] = "<config width=\"800\"><device driver=\"opengl\"/></config>";
    io::IReadFile* file = fs->createMemoryReadFile(text, sizeof(text) - 1, "memory.xml");
    io::IXMLReaderUTF8* reader = fs->createXMLReaderUTF8(file);
    // Our reference goes before the assertion, which may leave the test early. The reader must
    // work without it.
    file->drop();
    ASSERT_NE(reader, nullptr);
    // Each read() moves on by one node, so a node's attributes have to be checked before the next
    // call.
    ASSERT_TRUE(reader->read());
    EXPECT_STREQ(reader->getNodeName(), "config");
    EXPECT_EQ(reader->getAttributeValueAsInt("width"), 800);
    ASSERT_TRUE(reader->read());
    EXPECT_STREQ(reader->getNodeName(), "device");
    EXPECT_STREQ(reader->getAttributeValue("driver"), "opengl");
    reader->drop();
}

// Our exceptions unwind through engine frames; the engine is built with exceptions on.
TEST(EngineConfig, ExceptionsUnwindThroughEngineCallbacks)
{
    struct Throwing : IEventReceiver
    {
        bool OnEvent(const SEvent&) override { throw std::runtime_error("from a receiver"); }
    };
    NullDevice null;
    ASSERT_NE(null.device, nullptr);
    Throwing receiver;
    null.device->setEventReceiver(&receiver);
    SEvent event{};
    event.EventType = EET_USER_EVENT;
    EXPECT_THROW(null.device->postEventFromUser(event), std::runtime_error);
    // The receiver is declared after the device and so destroyed before it; unhooking it keeps the
    // device from holding a dangling pointer.
    null.device->setEventReceiver(nullptr);
}
