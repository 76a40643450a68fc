import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.stream.Collectors;
import java.util.stream.Stream;
import java.util.zip.ZipEntry;
import java.util.zip.ZipFile;
import java.util.zip.ZipOutputStream;
import org.nursery.game.NativeAssets;

/**
 * The content pack as an APK holds it: every file under "assets/" in a zip, read back through
 * {@link NativeAssets.Source} the way an Android app's AssetManager would serve it.
 */
final class ZipAssets implements NativeAssets.Source, AutoCloseable {
  private final ZipFile zip;
  final AtomicInteger reads = new AtomicInteger();
  final AtomicInteger lookUps = new AtomicInteger();

  private ZipAssets(Path file) throws IOException {
    zip = new ZipFile(file.toFile());
  }

  /** Packs the folder {@code pack} into {@code apk} under "assets/" and opens it. */
  static ZipAssets pack(Path pack, Path apk) throws IOException {
    List<Path> files;
    try (Stream<Path> walk = Files.walk(pack)) {
      files = walk.filter(Files::isRegularFile).sorted().collect(Collectors.toList());
    }
    try (OutputStream out = Files.newOutputStream(apk); ZipOutputStream zip = new ZipOutputStream(out)) {
      for (Path file : files) {
        String name = pack.relativize(file).toString().replace('\\', '/');
        zip.putNextEntry(new ZipEntry("assets/" + name));
        Files.copy(file, zip);
        zip.closeEntry();
      }
    }
    return new ZipAssets(apk);
  }

  int entries() {
    return zip.size();
  }

  @Override
  public boolean exists(String path) {
    lookUps.incrementAndGet();
    ZipEntry entry = zip.getEntry("assets/" + path);
    return entry != null && !entry.isDirectory();
  }

  @Override
  public byte[] read(String path) {
    ZipEntry entry = zip.getEntry("assets/" + path);
    if (entry == null || entry.isDirectory()) return null;
    try (InputStream in = zip.getInputStream(entry)) {
      ByteArrayOutputStream bytes = new ByteArrayOutputStream();
      byte[] buffer = new byte[64 * 1024];
      for (int n; (n = in.read(buffer)) > 0; ) bytes.write(buffer, 0, n);
      reads.incrementAndGet();
      return bytes.toByteArray();
    } catch (IOException e) {
      return null;
    }
  }

  @Override
  public void close() throws IOException {
    zip.close();
  }
}
