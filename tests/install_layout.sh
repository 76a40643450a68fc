#!/usr/bin/env bash
# `cmake --install` lays out what an Android project takes: the JNI library in jniLibs/ABI/, the
# Java classes as libs/nursery-java.jar, the content pack in assets/ (every file the build's pack
# has, the builder's bookkeeping left behind).
# Usage: install_layout.sh BUILD_DIR PREFIX ABI ASSET_DIR
set -u
build=$1
prefix=$2
abi=$3
assets=$4
fail() { echo "$@"; exit 1; }
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" > "$prefix.log" 2>&1 || { cat "$prefix.log"; fail "cmake --install failed"; }
[ -f "$prefix/jniLibs/$abi/libnursery_jni.so" ] || fail "no jniLibs/$abi/libnursery_jni.so"
[ "$(find "$prefix/jniLibs" -name 'libnursery_jni.so*' | wc -l)" -ge 1 ] || fail "no library"
cmake -E tar tf "$prefix/libs/nursery-java.jar" > "$prefix.jar.txt" || fail "no libs/nursery-java.jar"
for class in NativeBridge NativeEngine NativeSurface SurfaceRenderer GameRenderer NativeAudio NativeAssets; do
  grep -qx "org/nursery/game/$class.class" "$prefix.jar.txt" || fail "the jar has no $class"
done
for index in pictures.index scenes.index; do
  [ -s "$prefix/assets/$index" ] || fail "no assets/$index"
done
[ -z "$(find "$prefix/assets" -name '.content-*')" ] || fail "the builder's bookkeeping was installed"
expected=$(cd "$assets" && find . -type f ! -name '.content-*' | sort)
installed=$(cd "$prefix/assets" && find . -type f | sort)
[ "$expected" = "$installed" ] || { diff <(echo "$expected") <(echo "$installed") | head; fail "assets/ is not the pack"; }
echo "install layout: jniLibs/$abi/, libs/nursery-java.jar, assets/ ($(echo "$installed" | wc -l) files)"
